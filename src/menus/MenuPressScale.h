#pragma once
// Tap feedback for a play-menu button: while its button is held the object shrinks a little and
// springs back when released, easing over a few frames.
#include "engine/Component.h"
#include "base/Math.h"

class MenuPressScale : public cb::Component {
public:
    float fPressedScale = 0.9f;  // scale while held, relative to the rest scale
    float fEase = 0.35f;         // share of the remaining distance covered per frame

    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    cb::Vec3 rest_{1, 1, 1};
    float current_ = 1.0f;
};
