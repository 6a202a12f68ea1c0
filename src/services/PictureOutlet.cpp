#include "services/PictureOutlet.h"

namespace cb {
namespace {
std::shared_ptr<PictureOutlet>& current() {
    static std::shared_ptr<PictureOutlet> outlet;
    return outlet;
}
}  // namespace

PictureOutlet* PictureOutlet::instance() { return current().get(); }
void PictureOutlet::setInstance(std::shared_ptr<PictureOutlet> outlet) { current() = std::move(outlet); }

}  // namespace cb
