#pragma once
// The shared overlays drawn over every screen: the screen fade ("Fade", starts inactive) and the
// message balloon ("Balloon" with "BalloonText", starts active and hides itself on creation).
#include "engine/SceneObject.h"

class MsgBalloonCtr;
class FadeInOutCtr;

namespace scene {

struct Overlays {
    FadeInOutCtr* fade = nullptr;
    MsgBalloonCtr* balloon = nullptr;
};

// Adds both as the last children of the canvas, so they draw on top of the screens.
Overlays buildOverlays(cb::SceneObject& canvas);

}  // namespace scene
