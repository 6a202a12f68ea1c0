#pragma once
// The title's greeting: a short while after the title screen shows, its speech bubble opens with
// a hello in the device language. Every showing of the title greets again (the bubble hides itself
// on each activation).
#include <cstdint>

#include "engine/Component.h"

class SpeakBubbleMgr;

namespace scene {

class TitleGreeting : public cb::Component {
public:
    static constexpr int64_t kDelayMs = 300;

    SpeakBubbleMgr* bubble = nullptr;  // on the same object or set by the scene

    void onEnable() override;
    void update() override;

private:
    int64_t waited_ = 0;
    bool said_ = false;
};

}  // namespace scene
