#pragma once
// Delivers the primary pointer's press, release, click and drag to widgets.
//
// A press goes to the topmost hit-testable widget under the pointer (later in the hierarchy is on
// top); from that widget the event travels up to the first object with a component that takes
// it, and every such component on that object gets it. A click fires when the release happens
// over the same clickable object that took the press. Drags come once per frame: the pointer's
// motion within a frame is one drag to its last position.
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"

namespace cb {

class Camera;
class Graphic;
class SceneObject;

class EventSystem {
public:
    // The topmost hit-testable, live widget at a screen point, or null.
    Graphic* raycast(SceneObject& root, const Camera& camera, Vec2 screen) const;
    // The object from `start` upward whose live components take any of `mask`.
    static SceneObject* handlerFor(SceneObject* start, uint32_t mask);

    void process(SceneObject& root, const Camera& camera, const Input& input);
    [[nodiscard]] SceneObject* pressTarget() const { return press_; }
    // Forget a target that is going away.
    void forget(SceneObject* obj);

private:
    SceneObject* press_ = nullptr;
    SceneObject* click_ = nullptr;
    SceneObject* drag_ = nullptr;
    Vec2 pressPos_;
    Vec2 lastPos_;
};

}  // namespace cb
