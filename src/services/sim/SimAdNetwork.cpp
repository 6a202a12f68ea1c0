#include "services/sim/SimAdNetwork.h"

#include "os/Application.h"

#include "services/AdSettings.h"
#include "services/sim/SimAdStage.h"

namespace cb {

namespace {
bool korean() { return Application::systemLanguage() == SystemLanguage::Korean; }
}  // namespace

namespace {

enum class State { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

int64_t loadDelay() { return AdSettings::current().mode == AdMode::Off ? 0 : AdSettings::current().loadDelayMs; }

// The load and show life cycle the full-screen formats share. Events and timers hold only a weak
// reference: an advert the app drops takes its pending events with it.
template <class Base>
class SimFullScreenAd : public Base, public std::enable_shared_from_this<SimFullScreenAd<Base>> {
public:
    SimFullScreenAd(std::shared_ptr<SimAdNetwork> net, std::string unit, std::string kind)
        : net_(std::move(net)), unit_(std::move(unit)), kind_(std::move(kind)) {
        net_->record(kind_ + ".create " + unit_);
    }
    [[nodiscard]] const std::string& unitId() const override { return unit_; }
    [[nodiscard]] bool isLoaded() const override { return state_ == State::Loaded; }

    void loadAd(const AdRequest&) override {
        net_->record(kind_ + ".load " + unit_);
        if (state_ == State::Destroyed || state_ == State::Showing) return;
        state_ = State::Loading;
        const uint64_t gen = ++loadGen_;
        const bool fill = net_->drawFill(unit_);
        later(loadDelay(), [gen, fill](SimFullScreenAd& self) {
            if (self.loadGen_ != gen || self.state_ != State::Loading) return;
            self.state_ = fill ? State::Loaded : State::Failed;
            if (fill) self.loaded();
        });
    }

    // Shared with the formats and their deferred callbacks (file-local type).
    using Self = SimFullScreenAd<Base>;
    virtual void loaded() {}

    // Runs `fn` on this advert in a later frame, if the app still holds it then.
    void later(int64_t delayMs, std::function<void(Self&)> fn) {
        std::weak_ptr<Self> weak = this->weak_from_this();
        SimAdStage::instance().post(delayMs, [weak, fn = std::move(fn)] {
            // Held for the call: a handler may drop the app's last reference.
            if (auto self = weak.lock()) fn(*self);
        });
    }

    // Puts the advert on screen; false when another one is showing.
    bool present(const char* title, int64_t lengthMs, bool closableEarly, std::function<void(Self&)> onEnd,
                 std::function<void(Self&, bool)> onClose) {
        std::weak_ptr<Self> weak = this->weak_from_this();
        SimAdStage::Overlay o;
        o.title = title;
        o.caption = "unit " + unit_;
        o.lengthMs = lengthMs;
        o.closableEarly = closableEarly;
        o.onEnd = [weak, onEnd] {
            if (auto self = weak.lock()) onEnd(*self);
        };
        o.onClose = [weak, onClose](bool completed) {
            if (auto self = weak.lock()) onClose(*self, completed);
        };
        if (!SimAdStage::instance().showOverlay(std::move(o))) return false;
        state_ = State::Showing;
        return true;
    }

    std::shared_ptr<SimAdNetwork> net_;
    std::string unit_;
    std::string kind_;
    State state_ = State::Idle;
    uint64_t loadGen_ = 0;
};

class SimRewardedAd : public SimFullScreenAd<RewardedAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;

    void show() override {
        net_->record("rewarded.show " + unit_);
        if (state_ != State::Loaded) {
            failLater(1, "The advert is not loaded.");
            return;
        }
        bool shown = present(
            korean() ? "보상형 동영상" : "Rewarded video", AdSettings::current().videoLengthMs, true,
            [](Self& self) {
                self.later(0, [](Self& s) {
                    static_cast<SimRewardedAd&>(s).onUserEarnedReward.raise(Reward{"reward", 1});
                });
            },
            [](Self& self, bool) {
                self.state_ = State::Closed;
                self.later(0, [](Self& s) { static_cast<SimRewardedAd&>(s).onAdClosed.raise(); });
            });
        if (!shown) {
            failLater(2, "Another advert is showing.");
            return;
        }
        later(0, [](Self& s) { static_cast<SimRewardedAd&>(s).onAdOpening.raise(); });
    }

private:
    void loaded() override { onAdLoaded.raise(); }
    void failLater(int code, const std::string& message) {
        later(0, [code, message](Self& s) {
            static_cast<SimRewardedAd&>(s).onAdFailedToShow.raise(AdError{code, message});
        });
    }
};

class SimInterstitialAd : public SimFullScreenAd<InterstitialAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;

    void show() override {
        net_->record("interstitial.show " + unit_);
        if (state_ != State::Loaded) return;
        present(
            korean() ? "광고" : "Advert", AdSettings::current().interstitialLengthMs, false, [](Self&) {},
            [](Self& self, bool) {
                self.state_ = State::Closed;
                self.later(0, [](Self& s) { static_cast<SimInterstitialAd&>(s).onAdClosed.raise(); });
            });
    }
    void destroy() override {
        net_->record("interstitial.destroy " + unit_);
        state_ = State::Destroyed;
        ++loadGen_;
    }
};

class SimBannerView : public BannerView, public std::enable_shared_from_this<SimBannerView> {
public:
    SimBannerView(std::shared_ptr<SimAdNetwork> net, std::string unit, bool top)
        : net_(std::move(net)), unit_(std::move(unit)), top_(top) {
        net_->record("banner.create " + unit_);
    }
    ~SimBannerView() override { SimAdStage::instance().removeBanner(handle_); }
    const std::string& unitId() const override { return unit_; }

    void loadAd(const AdRequest&) override {
        net_->record("banner.load " + unit_);
        if (destroyed_) return;
        const uint64_t gen = ++loadGen_;
        const bool fill = net_->drawFill(unit_);
        std::weak_ptr<SimBannerView> weak = weak_from_this();
        SimAdStage::instance().post(loadDelay(), [weak, gen, fill] {
            auto self = weak.lock();
            if (!self || self->destroyed_ || self->loadGen_ != gen || !fill) return;
            SimAdStage::instance().removeBanner(self->handle_);
            self->handle_ = SimAdStage::instance().addBanner("unit " + self->unit_, self->top_);
        });
    }
    // Where adverts are off none ever shows; otherwise a banner may come, so its strip is kept.
    float stripHeight() const override {
        return AdSettings::current().mode == AdMode::Off ? 0.0f : SimAdStage::kBannerHeight;
    }
    void destroy() override {
        net_->record("banner.destroy " + unit_);
        destroyed_ = true;
        SimAdStage::instance().removeBanner(handle_);
        handle_ = 0;
    }

private:
    std::shared_ptr<SimAdNetwork> net_;
    std::string unit_;
    bool top_;
    int handle_ = 0;
    uint64_t loadGen_ = 0;
    bool destroyed_ = false;
};

}  // namespace

SimAdNetwork::SimAdNetwork() : rng_(AdSettings::current().seed) {}

bool SimAdNetwork::drawFill(const std::string& unitId) {
    const AdSettings& s = AdSettings::current();
    if (unitId.empty() || s.mode == AdMode::Off) return false;
    if (s.fillRate >= 1) return true;
    if (s.fillRate <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(rng_) < s.fillRate;
}

std::shared_ptr<RewardedAd> SimAdNetwork::createRewardedAd(const std::string& unitId) {
    return std::make_shared<SimRewardedAd>(shared_from_this(), unitId, "rewarded");
}

std::shared_ptr<InterstitialAd> SimAdNetwork::createInterstitialAd(const std::string& unitId) {
    return std::make_shared<SimInterstitialAd>(shared_from_this(), unitId, "interstitial");
}

std::shared_ptr<BannerView> SimAdNetwork::createBannerView(const std::string& unitId, AdSize, AdPosition position) {
    return std::make_shared<SimBannerView>(shared_from_this(), unitId, position == AdPosition::Top);
}

}  // namespace cb
