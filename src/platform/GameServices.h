#pragma once
// The platform's game-services layer. The app asks it one thing: whether the local player is
// signed in (G_SaveCtr::Load_Cloud). The instance is process-wide and settable; until a
// backend installs one it is a SimGameServices whose player is not signed in.
#include <memory>

namespace cb {

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool isLocalPlayerSignedIn() const = 0;

    // The current instance (never null).
    static GameServices& instance();
    // Installs an instance; nullptr restores the default simulated one (not signed in).
    static void setInstance(std::shared_ptr<GameServices> services);
    // Tests: back to a fresh default instance.
    static void resetForTest() { setInstance(nullptr); }
};

}  // namespace cb
