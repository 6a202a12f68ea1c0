#pragma once
// The second advertising network: rewarded videos by placement. Only these operations exist.
// The result callback runs on the main thread in a frame after show() was called.
#include <functional>
#include <memory>
#include <string>

#include "base/ServiceSlot.h"

namespace cb {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    // Whether a video of the default placement is ready to show.
    [[nodiscard]] virtual bool isReady() const = 0;
    // Shows a video of the named placement; the callback gets the result when it ends.
    virtual void show(const std::string& placementId, ShowOptions options) = 0;

    // The installed instance; throws std::logic_error when none is installed.
    static VideoAdNetwork& instance() { return ServiceSlot<VideoAdNetwork>::require("video advert network"); }
    static bool installed() { return ServiceSlot<VideoAdNetwork>::get() != nullptr; }
    // Installs an instance; nullptr uninstalls it.
    static void setInstance(std::shared_ptr<VideoAdNetwork> network) {
        ServiceSlot<VideoAdNetwork>::set(std::move(network));
    }
};

}  // namespace cb
