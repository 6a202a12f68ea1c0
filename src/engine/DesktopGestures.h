#pragma once
// Two-finger gestures from a mouse: the wheel pinches about the pointer and a right-button drag
// pans, as two synthetic touches. The play screen then sees what a phone's fingers would give and
// runs its usual zoom and pan. Backends feed it their mouse events and call endOfFrame() once per
// frame after them.
#include "engine/Input.h"

namespace cb {

class DesktopGestures {
public:
    static constexpr int kPinchA = 201, kPinchB = 202, kPanA = 203, kPanB = 204;
    // Half the distance between the two fingers of a pan.
    static constexpr float kPanHalfSpread = 60.0f;
    // Each wheel notch changes the squared distance between the two fingers by the same amount,
    // which a pinch zoom that follows the squared distance (the play screen's) turns into the same
    // zoom step for every notch (1/8 of a scale unit there), however fast the wheel turns.
    static constexpr float kWheelSquaredStep = 12500.0f;
    // The pinch starts this far apart (squared), leaving room for 32 notches inwards.
    static constexpr float kWheelStartSquared = 12500.0f * 33;
    // Frames without wheel movement before the pinch's fingers lift.
    static constexpr int kWheelIdleFrames = 8;

    void wheel(Input& input, float amount, Vec2 pointer, int screenWidth, int screenHeight);
    void rightDown(Input& input, Vec2 p);
    void rightMove(Input& input, Vec2 p);
    void rightUp(Input& input, Vec2 p);
    void endOfFrame(Input& input);

    [[nodiscard]] bool pinching() const { return wheelActive_; }
    [[nodiscard]] bool panning() const { return panActive_; }

private:
    void placePinch(Input& input, bool down);
    bool wheelActive_ = false, wheelJustBegan_ = false, panActive_ = false;
    Vec2 wheelCenter_;
    float wheelDist_ = 0, wheelTarget_ = 0;  // squared finger distances
    int wheelIdle_ = 0;
};

}  // namespace cb
