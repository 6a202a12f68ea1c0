#pragma once
// The shared message balloon: shows one short text for two seconds of frame time, then hides.
// A new message replaces the one on show and restarts the two seconds.
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Text.h"

class MsgBalloonCtr : public cb::Component {
public:
    static constexpr int64_t kShowMs = 2000;

    cb::Text* txMsg = nullptr;
    bool bView = false;
    int64_t nTimeCtr = 0;

    void onCreate() override;
    void update() override;

    void SetMsg(const std::string& _strMsg);
};
