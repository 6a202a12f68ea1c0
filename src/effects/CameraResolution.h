#pragma once
// Keeps the whole 16:9 picture on any screen: every frame it narrows the main camera's viewport
// to 16:9, with bands above and below on a narrower screen and left and right on a wider one.
// While it runs it owns the viewport (the engine's own letterboxing is switched off); when it is
// switched off the engine takes over again. Pointer positions follow the viewport from the first
// frame of a new screen size on: the engine runs the same fit before it delivers that frame's input.
// Scene set-up: one object in the scene carries it (the app's camera object).
#include "render/Camera.h"
#include "engine/Component.h"

class CameraResolution : public cb::Component {
public:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    // Narrows the camera's viewport to 16:9 for its screen size.
    void Fit(cb::Camera& cam);
    // Which case was applied last: -1 none yet, 0 bands above and below, 1 bands at the sides.
    int nLastCase = -1;
};
