#include "screens/FadeInOutCtr.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

cb::Image* FadeInOutCtr::image() const { return object().getComponent<cb::Image>(); }

void FadeInOutCtr::apply() {
    if (cb::Image* img = image()) img->setColor({0, 0, 0, fFadeAlpha});
}

// Activation resets the opacity only from an inactive overlay: a call made while the overlay is
// already active goes on from the current opacity.
void FadeInOutCtr::onEnable() {
    fFadeAlpha = bFadeIn ? 1.0f : 0.0f;
    if (cb::Image* img = image()) img->setEnabled(true);
    apply();
}

void FadeInOutCtr::update() {
    if (bFadeIn || bFadeOut) cb::Engine::get().requestFrame();  // steps once per frame
    if (bFadeIn) {
        fFadeAlpha -= kStep;
        apply();
        if (fFadeAlpha <= 0) {
            bFadeIn = false;
            object().setActive(false);
            return;
        }
    }
    if (bFadeOut) {
        fFadeAlpha += kStep;
        apply();
        if (fFadeAlpha >= 1) bFadeOut = false;
    }
}

// A fade-in lets presses through to the screen that is coming; a fade-out takes them, since the
// screen under it is being left (a press there would change what the next screen opens with).
void FadeInOutCtr::SetFadeIn() {
    bFadeIn = true;
    bFadeOut = false;
    if (cb::Image* img = image()) img->setRaycastTarget(false);
    object().setActive(true);
}

void FadeInOutCtr::SetFadeOut() {
    bFadeIn = false;
    bFadeOut = true;
    if (cb::Image* img = image()) img->setRaycastTarget(true);
    object().setActive(true);
}
