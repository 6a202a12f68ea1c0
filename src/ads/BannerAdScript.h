#pragma once
// Shows a banner advert across the top of the screen while its object is active. One banner at a
// time: while one is up, further instances request none.
#include <memory>
#include <optional>

#include "services/AdNetwork.h"
#include "engine/Component.h"
#include "base/AppState.h"

class BannerAdScript : public cb::Component {
public:
    // A banner has been requested and not yet destroyed (all instances; kept by the owner of the
    // process's state, false in a new one).
    static inline cb::OwnedValue<bool, BannerAdScript> isAdsBannerLoaded;

    std::shared_ptr<cb::BannerView> bannerview;
    std::optional<cb::AdRequest> request;

    void onEnable() override;
    void onDisable() override;
    void RequestBanner();
};
