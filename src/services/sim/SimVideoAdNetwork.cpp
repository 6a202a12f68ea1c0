#include "services/sim/SimVideoAdNetwork.h"

#include "services/AdSettings.h"
#include "services/sim/SimAdStage.h"

namespace cb {

SimVideoAdNetwork::SimVideoAdNetwork() : rng_(AdSettings::current().seed + 1) {}

void SimVideoAdNetwork::initialize(const std::string& gameId, bool testMode) {
    calls_.push_back("initialize " + gameId);
    if (initialized_) return;
    gameId_ = gameId;
    testMode_ = testMode;
    // Without a game id the network never serves anything.
    if (gameId.empty() || AdSettings::current().mode == AdMode::Off) return;
    initialized_ = true;
    startLoad();
}

void SimVideoAdNetwork::startLoad() {
    if (loading_ || ready_ || !initialized_) return;
    const AdSettings& s = AdSettings::current();
    const bool fill =
        s.fillRate >= 1 || (s.fillRate > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < s.fillRate);
    loading_ = true;
    std::weak_ptr<SimVideoAdNetwork> weak = weak_from_this();
    SimAdStage::instance().post(s.loadDelayMs, [weak, fill] {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        self->ready_ = fill;
        // A network without fill tries again after a while.
        if (!fill) {
            std::weak_ptr<SimVideoAdNetwork> w = self;
            SimAdStage::instance().post(AdSettings::current().loadDelayMs * 4 + 1000, [w] {
                if (auto s2 = w.lock()) s2->startLoad();
            });
        }
    });
}

void SimVideoAdNetwork::deliver(ShowOptions options, ShowResult result) {
    if (!options.resultCallback) return;
    SimAdStage::instance().post(0, [cb = std::move(options.resultCallback), result] { cb(result); });
}

void SimVideoAdNetwork::show(const std::string& placementId, ShowOptions options) {
    calls_.push_back("show " + placementId);
    if (!initialized_ || !ready_ || placementId.empty()) {
        deliver(std::move(options), ShowResult::Failed);
        return;
    }
    std::weak_ptr<SimVideoAdNetwork> weak = weak_from_this();
    SimAdStage::Overlay o;
    o.title = "Video advert";
    o.caption = "placement " + placementId;
    o.lengthMs = AdSettings::current().videoLengthMs;
    o.closableEarly = true;
    o.onClose = [weak, options](bool completed) {
        if (auto self = weak.lock()) {
            self->deliver(options, completed ? ShowResult::Finished : ShowResult::Skipped);
            self->startLoad();
        }
    };
    if (!SimAdStage::instance().showOverlay(std::move(o))) {
        deliver(std::move(options), ShowResult::Failed);
        return;
    }
    ready_ = false;
}

}  // namespace cb
