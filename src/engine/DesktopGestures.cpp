#include "engine/DesktopGestures.h"

#include <algorithm>
#include <cmath>

namespace cb {

void DesktopGestures::placePinch(Input& input, bool down) {
    const float d = std::sqrt(wheelDist_);
    Vec2 a{wheelCenter_.x - d * 0.5f, wheelCenter_.y}, b{wheelCenter_.x + d * 0.5f, wheelCenter_.y};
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
        wheelDist_ = wheelTarget_ = kWheelStartSquared;
        placePinch(input, true);
    }
    // Notches add up exactly, however many arrive in a frame; the fingers never cross.
    wheelTarget_ = std::max(wheelTarget_ + kWheelSquaredStep * amount, kWheelSquaredStep * 0.5f);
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
        const float d = std::sqrt(wheelDist_);
        Vec2 a{wheelCenter_.x - d * 0.5f, wheelCenter_.y}, b{wheelCenter_.x + d * 0.5f, wheelCenter_.y};
        input.fingerUp(kPinchA, a);
        input.fingerUp(kPinchB, b);
        wheelActive_ = false;
    }
}

void DesktopGestures::rightDown(Input& input, Vec2 p) {
    if (panActive_) return;
    panActive_ = true;
    input.fingerDown(kPanA, {p.x - kPanHalfSpread, p.y});
    input.fingerDown(kPanB, {p.x + kPanHalfSpread, p.y});
}

void DesktopGestures::rightMove(Input& input, Vec2 p) {
    if (!panActive_) return;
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
