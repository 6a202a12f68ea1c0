#pragma once
// Breathing: the scale grows by fSpeed per frame up to fConvertMaxSize, shrinks back to
// fConvertMinSize, and so on while the object is active (a fixed step per frame). nType 0 scales
// both axes alike; any other type moves x and y in opposition (x + y stays min + max).
// Scene set-up: addComponent<ImgScaleConverter>(0, 0.005f, 1.08f, 0.95f) on the icon, say.
#include "platform/Component.h"

class ImgScaleConverter : public cb::Component {
public:
    ImgScaleConverter() = default;
    ImgScaleConverter(int _nType, float _fSpeed, float _fConvertMaxSize, float _fConvertMinSize)
        : nType(_nType), fSpeed(_fSpeed), fConvertMaxSize(_fConvertMaxSize), fConvertMinSize(_fConvertMinSize) {}

    int nType = 0;
    float fSpeed = 0;
    float fConvertMaxSize = 0;
    float fConvertMinSize = 0;
    float fScale = 0;
    bool bState = false;

    void SetStartSize(float _fSize) { fScale = _fSize; }

    void onEnable() override;
    void update() override;
};
