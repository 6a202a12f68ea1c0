#include "services/PrintOutlet.h"
#include "base/AppState.h"

namespace cb {
namespace {
struct Held {
    std::shared_ptr<PrintOutlet> outlet;
};
std::shared_ptr<PrintOutlet>& current() { return ownedState<Held>().outlet; }
}  // namespace

PrintOutlet* PrintOutlet::instance() { return current().get(); }
void PrintOutlet::setInstance(std::shared_ptr<PrintOutlet> outlet) { current() = std::move(outlet); }

}  // namespace cb
