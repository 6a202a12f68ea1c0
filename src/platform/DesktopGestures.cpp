#include "platform/DesktopGestures.h"

#include <algorithm>
#include <cmath>

namespace cb {

void DesktopGestures::placePinch(Input& input, bool down) {
    Vec2 a{wheelCenter_.x - wheelDist_ * 0.5f, wheelCenter_.y}, b{wheelCenter_.x + wheelDist_ * 0.5f, wheelCenter_.y};
    if (down) {
        input.fingerDown(kPinchA, a);
        input.fingerDown(kPinchB, b);
    } else {
        input.fingerMove(kPinchA, a);
        input.fingerMove(kPinchB, b);
    }
}

void DesktopGestures::wheel(Input& input, float amount, Vec2 pointer, int screenWidth, int screenHeight) {
    if (amount == 0) return;
    if (!wheelActive_) {
        wheelActive_ = true;
        wheelJustBegan_ = true;  // the fingers move from the next frame on
        wheelCenter_ = pointer;
        wheelDist_ = std::max(80.0f, float(screenHeight) * 0.25f);
        wheelTarget_ = wheelDist_;
        wheelMax_ = float(std::max(screenWidth, screenHeight)) * 4.0f;
        placePinch(input, true);
    }
    wheelTarget_ = std::clamp(wheelTarget_ * std::pow(kWheelStep, amount), 20.0f, wheelMax_);
    wheelIdle_ = 0;
}

void DesktopGestures::endOfFrame(Input& input) {
    if (!wheelActive_) return;
    if (wheelJustBegan_) {
        wheelJustBegan_ = false;
        return;
    }
    if (wheelTarget_ != wheelDist_) {
        wheelDist_ = wheelTarget_;
        placePinch(input, false);
        wheelIdle_ = 0;
    } else if (++wheelIdle_ > kWheelIdleFrames) {
        Vec2 a{wheelCenter_.x - wheelDist_ * 0.5f, wheelCenter_.y}, b{wheelCenter_.x + wheelDist_ * 0.5f, wheelCenter_.y};
        input.fingerUp(kPinchA, a);
        input.fingerUp(kPinchB, b);
        wheelActive_ = false;
    }
}

void DesktopGestures::rightDown(Input& input, Vec2 p) {
    // A repeated press must not put the same two fingers down twice.
    if (panActive_) return;
    panActive_ = true;
    input.fingerDown(kPanA, {p.x - kPanHalfSpread, p.y});
    input.fingerDown(kPanB, {p.x + kPanHalfSpread, p.y});
}

void DesktopGestures::rightMove(Input& input, Vec2 p) {
    if (!panActive_) return;
    // Both fingers shift equally and stay 120 pixels apart, so the pinch distance does not change.
    input.fingerMove(kPanA, {p.x - kPanHalfSpread, p.y});
    input.fingerMove(kPanB, {p.x + kPanHalfSpread, p.y});
}

void DesktopGestures::rightUp(Input& input, Vec2 p) {
    if (!panActive_) return;
    panActive_ = false;
    input.fingerUp(kPanA, {p.x - kPanHalfSpread, p.y});
    input.fingerUp(kPanB, {p.x + kPanHalfSpread, p.y});
}

}  // namespace cb
