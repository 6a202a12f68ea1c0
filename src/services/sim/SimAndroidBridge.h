#pragma once
// A simulated Android bridge: parses URIs as text and records every broadcast (tests, desktop
// runs that pretend to be a phone). It can be told to fail its broadcasts.
#include <stdexcept>
#include <vector>

#include "services/AndroidBridge.h"

namespace cb {

class SimAndroidBridge : public AndroidBridge {
public:
    AndroidUri parseUri(const std::string& text) override { return AndroidUri{text}; }
    void sendBroadcast(const AndroidIntent& intent) override {
        if (failBroadcasts) throw std::runtime_error("sendBroadcast failed");
        broadcasts.push_back(intent);
    }

    std::vector<AndroidIntent> broadcasts;
    bool failBroadcasts = false;
};

}  // namespace cb
