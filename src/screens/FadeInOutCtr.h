#pragma once
// The shared screen fade: a black overlay that darkens the screen before a screen change and
// clears it afterwards, 0.03 of opacity per frame whatever the frame time (34 frames a fade).
// A finished fade-out leaves the overlay active and opaque with both flags clear; the screen
// waiting for it deactivates the overlay and changes screens. A fade-out takes every press; a
// fade-in lets them through.
#include "engine/Component.h"
#include "ui/Image.h"

class FadeInOutCtr : public cb::Component {
public:
    static constexpr float kStep = 0.03f;

    bool bFadeIn = false;
    bool bFadeOut = false;
    float fFadeAlpha = 0;

    void onEnable() override;
    void update() override;

    void SetFadeIn();
    void SetFadeOut();
    bool GetEnd() const { return !bFadeIn && !bFadeOut; }

private:
    void apply();
    cb::Image* image() const;
};
