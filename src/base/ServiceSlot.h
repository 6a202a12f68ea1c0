#pragma once
// The one process-wide instance of an outside service (an advert network, the game services,
// the Android bridge). The interface has no default: the app's set-up installs the service it
// uses (the simulated ones on the desktop), a test installs its fake, and nullptr uninstalls.
#include <memory>
#include <stdexcept>
#include <string>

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
    static std::shared_ptr<T>& held() {
        static std::shared_ptr<T> s;
        return s;
    }
};

}  // namespace cb
