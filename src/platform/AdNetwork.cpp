/*
 * Keeps one shared advert network for the process: a simulated one from first use, until another
 * is set; null brings a fresh simulated one.
 */
#include "platform/AdNetwork.h"

#include "platform/sim/SimAdNetwork.h"

namespace cb {
namespace {
std::shared_ptr<AdNetwork>& current() {
    static std::shared_ptr<AdNetwork> s = std::make_shared<SimAdNetwork>();
    return s;
}
}  // namespace

AdNetwork& AdNetwork::instance() { return *current(); }

void AdNetwork::setInstance(std::shared_ptr<AdNetwork> network) {
    current() = network ? std::move(network) : std::make_shared<SimAdNetwork>();
}

}  // namespace cb
