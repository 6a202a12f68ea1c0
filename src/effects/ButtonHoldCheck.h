#pragma once
// Hold detector: bDown turns true once a press on this control has lasted 0.5 s (the engine's
// frame durations summed) and stays true until the release.
// Scene set-up: add it to any object that takes presses (a button, or an image that is a raycast
// target); code polls bDown.
#include "engine/Component.h"

class ButtonHoldCheck : public cb::Component {
public:
    static constexpr float kHoldSeconds = 0.5f;

    bool bDown = false;
    bool bLocalDown = false;
    float fDownTime = 0;

    void onStart() override;
    void update() override;
    uint32_t pointerEvents() const override { return cb::kPointerDown | cb::kPointerUp; }
    void onPointerDown(const cb::PointerEvent&) override;
    void onPointerUp(const cb::PointerEvent&) override;
};
