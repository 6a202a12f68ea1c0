#include "effects/ButtonHoldCheck.h"

#include "engine/Engine.h"

void ButtonHoldCheck::onStart() {
    bDown = false;
    fDownTime = 0;
}

void ButtonHoldCheck::onPointerDown(const cb::PointerEvent&) { bLocalDown = true; }

void ButtonHoldCheck::onPointerUp(const cb::PointerEvent&) {
    // Starts the next press from zero, so two presses of 0.3 s don't add up to a hold.
    fDownTime = 0;
    bDown = false;
    bLocalDown = false;
}

void ButtonHoldCheck::update() {
    if (!bLocalDown) return;
    cb::Engine::get().requestFrame();  // the hold is timed
    fDownTime += cb::Engine::get().time().deltaTime();
    if (fDownTime >= kHoldSeconds) {
        bDown = true;
        bLocalDown = false;
    }
}
