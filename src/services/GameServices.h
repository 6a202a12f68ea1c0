#pragma once
// The platform's game-services layer. The app asks it one thing: whether the local player is
// signed in (G_SaveCtr::Load_Cloud). The instance is process-wide and settable; with none
// installed nobody is signed in.
#include <memory>

#include "base/ServiceSlot.h"

namespace cb {

class GameServices {
public:
    virtual ~GameServices() = default;
    [[nodiscard]] virtual bool isLocalPlayerSignedIn() const = 0;

    // The installed instance, or null when none is installed.
    static GameServices* instance() { return ServiceSlot<GameServices>::get(); }
    // Whether an installed instance says the local player is signed in.
    static bool signedIn() { return instance() && instance()->isLocalPlayerSignedIn(); }
    // Installs an instance; nullptr uninstalls it.
    static void setInstance(std::shared_ptr<GameServices> services) {
        ServiceSlot<GameServices>::set(std::move(services));
    }
    // Tests: back to none installed.
    static void resetForTest() { setInstance(nullptr); }
};

}  // namespace cb
