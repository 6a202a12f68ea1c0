#include "platform/AdNetwork.h"

namespace cb {
namespace {

// Until the simulated network lands: a network without adverts. Nothing ever loads.
class OfflineRewardedAd : public RewardedAd {
public:
    explicit OfflineRewardedAd(std::string unit) : unit_(std::move(unit)) {}
    const std::string& unitId() const override { return unit_; }
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}

private:
    std::string unit_;
};

class OfflineInterstitialAd : public InterstitialAd {
public:
    explicit OfflineInterstitialAd(std::string unit) : unit_(std::move(unit)) {}
    const std::string& unitId() const override { return unit_; }
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}

private:
    std::string unit_;
};

class OfflineBannerView : public BannerView {
public:
    explicit OfflineBannerView(std::string unit) : unit_(std::move(unit)) {}
    const std::string& unitId() const override { return unit_; }
    void loadAd(const AdRequest&) override {}
    void destroy() override {}

private:
    std::string unit_;
};

class OfflineAdNetwork : public AdNetwork {
public:
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override {
        return std::make_shared<OfflineRewardedAd>(unitId);
    }
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) override {
        return std::make_shared<OfflineInterstitialAd>(unitId);
    }
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize, AdPosition) override {
        return std::make_shared<OfflineBannerView>(unitId);
    }
};

std::shared_ptr<AdNetwork>& current() {
    static std::shared_ptr<AdNetwork> s = std::make_shared<OfflineAdNetwork>();
    return s;
}

}  // namespace

AdNetwork& AdNetwork::instance() { return *current(); }

void AdNetwork::setInstance(std::shared_ptr<AdNetwork> network) {
    current() = network ? std::move(network) : std::make_shared<OfflineAdNetwork>();
}

}  // namespace cb
