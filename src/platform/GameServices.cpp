/*
 * Keeps one process-wide services object, created on first use as a SimGameServices; setting null
 * puts a fresh SimGameServices in its place.
 */
#include "platform/GameServices.h"

#include "platform/sim/SimGameServices.h"

namespace cb {
namespace {
std::shared_ptr<GameServices>& current() {
    static std::shared_ptr<GameServices> s = std::make_shared<SimGameServices>();
    return s;
}
}  // namespace

GameServices& GameServices::instance() { return *current(); }

void GameServices::setInstance(std::shared_ptr<GameServices> services) {
    current() = services ? std::move(services) : std::make_shared<SimGameServices>();
}

}  // namespace cb
