#pragma once
// A simulated first advertising network. Loads take AdSettings::loadDelayMs and get an advert with
// the probability AdSettings::fillRate (never with an empty unit id, never in the "off" mode);
// shown adverts are full-screen overlays on SimAdStage and banners are strips across its top.
// Every event reaches the app on the main thread in a later frame.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/AdNetwork.h"

namespace cb {

class SimAdNetwork : public AdNetwork, public std::enable_shared_from_this<SimAdNetwork> {
public:
    SimAdNetwork();

    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size, AdPosition position) override;

    // Network use: whether a load of this unit gets an advert (draws from the network's generator).
    bool drawFill(const std::string& unitId);

    // What was asked of the network, in order ("rewarded.create <unit>", "interstitial.load <unit>",
    // "banner.destroy <unit>", ...), for a person or a test to read.
    const std::vector<std::string>& calls() const { return calls_; }
    void record(std::string call) { calls_.push_back(std::move(call)); }

private:
    std::mt19937 rng_;
    std::vector<std::string> calls_;
};

}  // namespace cb
