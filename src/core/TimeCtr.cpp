#include "core/TimeCtr.h"

#include "core/G_Data.h"
#include "engine/Engine.h"

void TimeCtr::onCreate() { cb::Engine::get().time().setTargetFrameRate(60); }

void TimeCtr::Reset() {
    auto& t = cb::Engine::get().time();
    lastFrame = t.realtimeSinceStartup();
    currentFrame = t.realtimeSinceStartup();
    myDelta = t.smoothDeltaTime();
}

void TimeCtr::update() {
    auto& t = cb::Engine::get().time();
    float now = t.realtimeSinceStartup();
    currentFrame = now;
    myDelta = now - lastFrame;
    lastFrame = currentFrame;
    myDelta = myDelta * t.timeScale();
    float sum = (t.deltaTime() + t.smoothDeltaTime()) + myDelta;
    // The cast drops the fraction: three readings of 0.020 s give 19.9998, published as 19.
    G_Data::Instance().nElipsedTime = static_cast<int64_t>(sum * 0.33333f * 1000.0f);
}

void TimeCtr::onApplicationPause(bool paused) {
    if (!paused) {
        // Moving lastFrame up to now keeps the time spent away out of the next frame's delta.
        Reset();
        G_Data::Instance().nElipsedTime = 0;
    }
}
