#pragma once
// Simulated game services: a local player whose sign-in state is set by hand (tests, desktop).
#include "services/GameServices.h"

namespace cb {

class SimGameServices : public GameServices {
public:
    explicit SimGameServices(bool signedIn = false) : signedIn_(signedIn) {}
    [[nodiscard]] bool isLocalPlayerSignedIn() const override { return signedIn_; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }

private:
    bool signedIn_;
};

}  // namespace cb
