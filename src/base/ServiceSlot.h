#pragma once
// The installed instance of an outside service (an advert network, the game services, the
// Android bridge), held by the owner of the process's state (base/AppState.h). The interface
// has no default: the app's set-up installs the service it uses (the simulated ones on the
// desktop), a test installs its fake, and nullptr uninstalls. A new owner starts with none.
#include <memory>
#include <stdexcept>
#include <string>

#include "base/AppState.h"

namespace cb {

template <class T>
class ServiceSlot {
public:
    static T* get() { return held().get(); }
    static void set(std::shared_ptr<T> service) { held() = std::move(service); }
    // The installed instance; throws std::logic_error naming the service when there is none.
    static T& require(const char* what) {
        if (T* s = get()) return *s;
        throw std::logic_error(std::string("no ") + what + " is installed (the app's set-up installs one)");
    }

private:
    struct Held {
        std::shared_ptr<T> service;
    };
    static std::shared_ptr<T>& held() { return AppState::current().get<Held>().service; }
};

}  // namespace cb
