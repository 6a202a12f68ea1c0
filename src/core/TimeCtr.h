#pragma once
// Publishes the length of the last frame in whole milliseconds in G_Data.nElipsedTime.
#include "engine/Component.h"

class TimeCtr : public cb::Component {
public:
    float lastFrame = 0;
    float currentFrame = 0;
    float myDelta = 0;

    void Reset();

    void onCreate() override;
    void update() override;
    void onApplicationPause(bool paused) override;
};
