#include "engine/Time.h"

namespace cb {

void Time::beginFrame() {
    clock_->beginFrame();
    double now = clock_->now();
    double dt = lastSample_ < 0 ? (clock_->isFixedStep() ? now : 0.0) : now - lastSample_;
    if (dt < 0) dt = 0;
    // A frame longer than a third of a second is counted as such (a stall, a breakpoint).
    if (dt > 0.3333) dt = 0.3333;
    lastSample_ = now;
    unscaledDeltaTime_ = float(dt);
    deltaTime_ = float(dt) * timeScale_;
    if (frameCount_ == 0)
        smoothDeltaTime_ = deltaTime_;
    else
        smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * 0.2f;
    ++frameCount_;
}

}  // namespace cb
