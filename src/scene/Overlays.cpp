#include "scene/Overlays.h"

#include "effects/PopupOpenAction.h"
#include "scene/SceneKit.h"
#include "screens/FadeInOutCtr.h"
#include "core/MsgBalloonCtr.h"

namespace scene {

Overlays buildOverlays(cb::SceneObject& canvas) {
    Overlays out;

    // The fade lets presses through while it fades in: a play pressed while the selection screen
    // is still fading in fades out from the current opacity. A fade-out takes every press
    // (FadeInOutCtr).
    cb::Image& fade = makeImage(canvas, "Fade", "ui/fade", {0, 0}, {1920, 1080}, {0, 0, 0, 0});
    fade.setRaycastTarget(false);
    out.fade = &fade.object().addComponent<FadeInOutCtr>();
    fade.object().setActive(false);

    cb::Image& balloon = makeImage(canvas, "Balloon", "ui/balloon", {0, -372}, {1000, 150});
    balloon.setRaycastTarget(false);
    cb::Text& text = makeText(balloon.object(), "BalloonText", "", {0, 2}, {920, 120}, 44, cb::Color::white());
    text.setFont("fonts/NanumGothicBold");
    out.balloon = &balloon.object().addComponent<MsgBalloonCtr>();
    // A text of two lines (or more) gets a taller, somewhat wider balloon: its lines stay as far
    // from the edges as one line does in the pill.
    out.balloon->strTallArt = "ui/balloon_2";
    out.balloon->fTallWidth = 1080;
    out.balloon->fLineStep = 60;
    // Each message pops up.
    balloon.object().addComponent<PopupOpenAction>();
    return out;
}

}  // namespace scene
