#include "services/PrintOutlet.h"

namespace cb {
namespace {
std::shared_ptr<PrintOutlet>& current() {
    static std::shared_ptr<PrintOutlet> outlet;
    return outlet;
}
}  // namespace

PrintOutlet* PrintOutlet::instance() { return current().get(); }
void PrintOutlet::setInstance(std::shared_ptr<PrintOutlet> outlet) { current() = std::move(outlet); }

}  // namespace cb
