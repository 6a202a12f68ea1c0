#pragma once
// The bridge to the Android platform's classes and the current activity. The app uses it for one
// thing: asking the media scanner to add an exported picture to the gallery, which takes three
// calls - "android.net.Uri".parse, a new "android.content.Intent"(action, uri) and the current
// activity's sendBroadcast. The instance is process-wide and settable; there is none until an
// Android backend (or a test) installs one.
#include <memory>
#include <string>

#include "base/ServiceSlot.h"

namespace cb {

// A parsed android.net.Uri, kept as its text.
struct AndroidUri {
    std::string text;
};

// An android.content.Intent made from an action and a data URI.
struct AndroidIntent {
    std::string action;
    AndroidUri data;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // The static method "parse" of "android.net.Uri".
    virtual AndroidUri parseUri(const std::string& text) = 0;
    // A new "android.content.Intent" from an action string and a URI.
    virtual AndroidIntent newIntent(const std::string& action, const AndroidUri& uri) {
        return AndroidIntent{action, uri};
    }
    // The current activity's "sendBroadcast". Throws std::runtime_error when it cannot be sent.
    virtual void sendBroadcast(const AndroidIntent& intent) = 0;

    // The current instance, or null when none is installed.
    static AndroidBridge* instance() { return ServiceSlot<AndroidBridge>::get(); }
    static void setInstance(std::shared_ptr<AndroidBridge> bridge) {
        ServiceSlot<AndroidBridge>::set(std::move(bridge));
    }
};

}  // namespace cb
