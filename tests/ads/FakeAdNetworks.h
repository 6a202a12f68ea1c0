#pragma once
// Test doubles of the two advertising networks: they record what the app asks of them and raise
// events only when the test says so.
#include <memory>
#include <string>
#include <vector>

#include "services/AdNetwork.h"
#include "services/VideoAdNetwork.h"

namespace adtest {

// `loaded` is the test's to set: loadAd does not turn it on and show does not turn it off.
struct FakeRewardedAd : cb::RewardedAd {
    explicit FakeRewardedAd(std::string u) : unit(std::move(u)) {}
    const std::string& unitId() const override { return unit; }
    void loadAd(const cb::AdRequest& r) override {
        ++loads;
        lastRequestEmpty = r.empty();
    }
    bool isLoaded() const override { return loaded; }
    void show() override { ++shows; }
    std::string unit;
    bool loaded = false;
    bool lastRequestEmpty = false;
    int loads = 0;
    int shows = 0;
};

struct FakeInterstitialAd : cb::InterstitialAd {
    explicit FakeInterstitialAd(std::string u) : unit(std::move(u)) {}
    const std::string& unitId() const override { return unit; }
    void loadAd(const cb::AdRequest& r) override {
        ++loads;
        lastRequestEmpty = r.empty();
    }
    bool isLoaded() const override { return loaded; }
    void show() override { ++shows; }
    // Counted only; the advert stays usable, so a test can still read its counters afterwards.
    void destroy() override { ++destroys; }
    std::string unit;
    bool loaded = false;
    bool lastRequestEmpty = false;
    int loads = 0;
    int shows = 0;
    int destroys = 0;
};

struct FakeBannerView : cb::BannerView {
    FakeBannerView(std::string u, cb::AdSize s, cb::AdPosition p) : unit(std::move(u)), size(s), position(p) {}
    const std::string& unitId() const override { return unit; }
    void loadAd(const cb::AdRequest& r) override {
        ++loads;
        lastRequestEmpty = r.empty();
    }
    void destroy() override { ++destroys; }
    std::string unit;
    cb::AdSize size;
    cb::AdPosition position;
    bool lastRequestEmpty = false;
    int loads = 0;
    int destroys = 0;
};

struct FakeAdNetwork : cb::AdNetwork {
    std::shared_ptr<cb::RewardedAd> createRewardedAd(const std::string& unitId) override {
        rewarded.push_back(std::make_shared<FakeRewardedAd>(unitId));
        return rewarded.back();
    }
    std::shared_ptr<cb::InterstitialAd> createInterstitialAd(const std::string& unitId) override {
        interstitials.push_back(std::make_shared<FakeInterstitialAd>(unitId));
        return interstitials.back();
    }
    std::shared_ptr<cb::BannerView> createBannerView(const std::string& unitId, cb::AdSize size,
                                                     cb::AdPosition position) override {
        banners.push_back(std::make_shared<FakeBannerView>(unitId, size, position));
        return banners.back();
    }
    // Sums over replaced adverts too: shows of 1, 0 and 2 give 3.
    int rewardedShows() const {
        int n = 0;
        for (auto& r : rewarded) n += r->shows;
        return n;
    }
    // In order of creation, so back() is the newest. Shared ownership keeps an advert readable
    // here after the app has dropped it.
    std::vector<std::shared_ptr<FakeRewardedAd>> rewarded;
    std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials;
    std::vector<std::shared_ptr<FakeBannerView>> banners;
};

struct FakeVideoAdNetwork : cb::VideoAdNetwork {
    void initialize(const std::string& g, bool t) override {
        gameId = g;
        testMode = t;
        ++inits;
    }
    bool isInitialized() const override { return inits > 0; }
    bool isReady() const override {
        ++readyQueries;
        return ready;
    }
    // Takes the video whether or not `ready` is set. A second show before finish replaces the
    // waiting callback, which then never runs.
    void show(const std::string& placementId, cb::ShowOptions options) override {
        placements.push_back(placementId);
        pending = std::move(options.resultCallback);
    }
    // Ends the shown video with this result.
    void finish(cb::ShowResult r) {
        // Emptied before the call, so a callback that shows another video keeps its new `pending`,
        // and a second finish reports nothing.
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb) cb(r);
    }
    std::string gameId;
    // Starts true, so finding it false shows that initialize was given false.
    bool testMode = true;
    int inits = 0;
    bool ready = false;
    mutable int readyQueries = 0;
    std::vector<std::string> placements;
    std::function<void(cb::ShowResult)> pending;
};

}  // namespace adtest
