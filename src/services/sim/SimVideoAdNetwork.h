#pragma once
// A simulated second advertising network. After initialize() with a game id it loads a video for
// its default placement (AdSettings::loadDelayMs, AdSettings::fillRate) and is ready once that
// arrives. A shown video is a full-screen overlay on SimAdStage; closing it before its end skips
// it. The result reaches the callback on the main thread in a later frame: failed when nothing
// could be shown, skipped, or finished.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/VideoAdNetwork.h"

namespace cb {

class SimVideoAdNetwork : public VideoAdNetwork, public std::enable_shared_from_this<SimVideoAdNetwork> {
public:
    SimVideoAdNetwork();

    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady() const override { return ready_; }
    void show(const std::string& placementId, ShowOptions options) override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // What was asked of the network, in order ("initialize <game>", "show <placement>", ...).
    const std::vector<std::string>& calls() const { return calls_; }

private:
    void startLoad();
    void deliver(ShowOptions options, ShowResult result);

    std::mt19937 rng_;
    std::vector<std::string> calls_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool ready_ = false;
    bool loading_ = false;
};

}  // namespace cb
