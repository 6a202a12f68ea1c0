/*
 * Holds the shared video advert network, which starts as the simulated one on first use; passing
 * null to setInstance() puts a fresh simulated one in place.
 */
#include "platform/VideoAdNetwork.h"

#include "platform/sim/SimVideoAdNetwork.h"

namespace cb {
namespace {
std::shared_ptr<VideoAdNetwork>& current() {
    static std::shared_ptr<VideoAdNetwork> s = std::make_shared<SimVideoAdNetwork>();
    return s;
}
}  // namespace

VideoAdNetwork& VideoAdNetwork::instance() { return *current(); }

void VideoAdNetwork::setInstance(std::shared_ptr<VideoAdNetwork> network) {
    current() = network ? std::move(network) : std::make_shared<SimVideoAdNetwork>();
}

}  // namespace cb
