#pragma once
// The first advertising network: advert requests, rewarded adverts, interstitial adverts and
// banner views. Only these operations and events exist; everything else a network does stays
// inside its implementation.
//
// Objects come from the process-wide network instance:
//
//     auto ad = cb::AdNetwork::instance().createRewardedAd(unitId);
//     ad->onUserEarnedReward += [](const cb::Reward&) { ... };
//     ad->loadAd(cb::AdRequest::Builder().build());
//
// Events are raised on the main thread and never inside the call that caused them (a network
// queues them and delivers them in a later frame). Dropping the last reference to an advert
// object drops its pending events with it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/AdEvent.h"
#include "base/ServiceSlot.h"

namespace cb {

// What an advert is requested with. The app always sends an empty one.
class AdRequest {
public:
    class Builder;

    [[nodiscard]] const std::vector<std::string>& keywords() const { return keywords_; }
    [[nodiscard]] const std::vector<std::string>& testDevices() const { return testDevices_; }
    [[nodiscard]] const std::map<std::string, std::string>& extras() const { return extras_; }
    [[nodiscard]] bool empty() const { return keywords_.empty() && testDevices_.empty() && extras_.empty(); }

private:
    std::vector<std::string> keywords_;
    std::vector<std::string> testDevices_;
    std::map<std::string, std::string> extras_;
    friend class Builder;
};

// Builds a request; `AdRequest::Builder().build()` is the empty one.
class AdRequest::Builder {
public:
    Builder& addKeyword(std::string k) {
        r_.keywords_.push_back(std::move(k));
        return *this;
    }
    Builder& addTestDevice(std::string d) {
        r_.testDevices_.push_back(std::move(d));
        return *this;
    }
    Builder& addExtra(std::string key, std::string value) {
        r_.extras_[std::move(key)] = std::move(value);
        return *this;
    }
    [[nodiscard]] AdRequest build() const { return r_; }

private:
    AdRequest r_;
};

// Why an advert could not be shown.
struct AdError {
    int code = 0;
    std::string message;
};

// What a rewarded advert grants.
struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    [[nodiscard]] virtual const std::string& unitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    // Shows the loaded advert full screen; without one the network raises onAdFailedToShow.
    virtual void show() = 0;

    AdEvent<> onAdLoaded;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<const AdError&> onAdFailedToShow;
    AdEvent<const Reward&> onUserEarnedReward;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    [[nodiscard]] virtual const std::string& unitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    // Shows the loaded advert full screen; without one nothing happens.
    virtual void show() = 0;
    // Frees the advert; it loads and shows nothing afterwards.
    virtual void destroy() = 0;

    AdEvent<> onAdClosed;
};

enum class AdSize { SmartBanner };  // full screen width, height chosen by the network
enum class AdPosition { Top, Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;
    [[nodiscard]] virtual const std::string& unitId() const = 0;
    // Loads a banner and shows it as soon as it arrives.
    virtual void loadAd(const AdRequest& request) = 0;
    // Removes the banner from the screen and frees it.
    virtual void destroy() = 0;
    // The height in world units of the strip the banner takes once it shows, known before it
    // arrives so a layout can keep it from the start; 0 when no banner will show.
    [[nodiscard]] virtual float stripHeight() const { return 0; }
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;

    // The installed instance; throws std::logic_error when none is installed.
    static AdNetwork& instance() { return ServiceSlot<AdNetwork>::require("advert network"); }
    static bool installed() { return ServiceSlot<AdNetwork>::get() != nullptr; }
    // Installs an instance; nullptr uninstalls it.
    static void setInstance(std::shared_ptr<AdNetwork> network) { ServiceSlot<AdNetwork>::set(std::move(network)); }
};

}  // namespace cb
