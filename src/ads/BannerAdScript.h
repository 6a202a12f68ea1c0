#pragma once
// Shows a banner advert across the top of the screen while its object is active. One banner at a
// time: while one is up, further instances request none.
#include <memory>
#include <optional>

#include "services/AdNetwork.h"
#include "engine/Component.h"

class BannerAdScript : public cb::Component {
public:
    // A banner has been requested and not yet destroyed (all instances).
    static inline bool isAdsBannerLoaded = false;

    std::shared_ptr<cb::BannerView> bannerview;
    std::optional<cb::AdRequest> request;

    void onEnable() override;
    void onDisable() override;
    void RequestBanner();
};
