/*
 * Holds one shared bridge; instance() lends a raw pointer without ownership, so replacing the
 * bridge can leave it dangling.
 */
#include "platform/AndroidBridge.h"

namespace cb {
namespace {
std::shared_ptr<AndroidBridge>& current() {
    static std::shared_ptr<AndroidBridge> bridge;
    return bridge;
}
}  // namespace

AndroidBridge* AndroidBridge::instance() { return current().get(); }
void AndroidBridge::setInstance(std::shared_ptr<AndroidBridge> bridge) { current() = std::move(bridge); }

}  // namespace cb
