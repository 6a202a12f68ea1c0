#include "effects/ImgScaleConverter.h"

#include <algorithm>

#include "os/Application.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

void ImgScaleConverter::onEnable() {
    transform().setLocalScale({1, 1, 1});
    bState = true;
    fScale = fConvertMinSize;
    dPending = 0;
}

void ImgScaleConverter::Step() {
    if (bState) {
        fScale += fSpeed;
        if (!(fScale < fConvertMaxSize)) {
            fScale = fConvertMaxSize;
            bState = false;
        }
    } else {
        fScale -= fSpeed;
        if (!(fScale > fConvertMinSize)) {
            fScale = fConvertMinSize;
            bState = true;
        }
    }
}

void ImgScaleConverter::update() {
    cb::Engine& engine = cb::Engine::get();
    // Calm motion: no breathing; the picture keeps its own size.
    if (cb::Application::reducedMotion()) {
        transform().setLocalScale({1, 1, 1});
        return;
    }
    // A stall (a breakpoint, a page coming back) moves it on by a tenth of a second at most.
    dPending += std::min(double(engine.time().deltaTime()), 0.1);
    // A frame a hair shorter than a step (a clock of 16.6667 ms frames) still takes its step.
    constexpr double kStep = 1 / kStepRate, kSlack = 1e-6;
    while (dPending >= kStep - kSlack) {
        dPending -= kStep;
        Step();
    }
    if (nType == 0)
        transform().setLocalScale({fScale, fScale, 1});
    else
        transform().setLocalScale({fScale, fConvertMinSize + fConvertMaxSize - fScale, 1});
    if (fSpeed <= 0 || fConvertMaxSize <= fConvertMinSize) return;
    // Its edges move by half the size's change, each way from the centre.
    const cb::Vec2 size = transform().rectSize();
    engine.requestFrameForMotion(float(0.5 * fSpeed * kStepRate) * std::max(size.x, size.y));
}
