#pragma once
// Breathing: the scale grows by fSpeed per step up to fConvertMaxSize, shrinks back to
// fConvertMinSize, and so on while the object is active. A step is a sixtieth of a second of the
// frame clock, so the breathing keeps its pace at any frame rate (a frame of 50 ms takes three
// steps; a 120 Hz screen takes one every other frame). nType 0 scales both axes alike; any other
// type moves x and y in opposition (x + y stays min + max). The breathing is gentle: it asks for
// frames at the rate its edges move a screen pixel (Engine::requestFrameForMotion), not at the
// full rate.
// Scene set-up: addComponent<ImgScaleConverter>(0, 0.005f, 1.08f, 0.95f) on the icon, say.
#include "engine/Component.h"

class ImgScaleConverter : public cb::Component {
public:
    ImgScaleConverter() = default;
    ImgScaleConverter(int _nType, float _fSpeed, float _fConvertMaxSize, float _fConvertMinSize)
        : nType(_nType), fSpeed(_fSpeed), fConvertMaxSize(_fConvertMaxSize), fConvertMinSize(_fConvertMinSize) {}

    // Steps a second.
    static constexpr double kStepRate = 60;

    int nType = 0;
    float fSpeed = 0;
    float fConvertMaxSize = 0;
    float fConvertMinSize = 0;
    float fScale = 0;
    bool bState = false;

    void SetStartSize(float _fSize) { fScale = _fSize; }

    void onEnable() override;
    void update() override;

private:
    void Step();
    // Frame time not yet taken as steps, in seconds.
    double dPending = 0;
};
