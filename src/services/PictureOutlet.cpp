#include "services/PictureOutlet.h"
#include "base/AppState.h"

namespace cb {
namespace {
struct Held {
    std::shared_ptr<PictureOutlet> outlet;
};
std::shared_ptr<PictureOutlet>& current() { return ownedState<Held>().outlet; }
}  // namespace

PictureOutlet* PictureOutlet::instance() { return current().get(); }
void PictureOutlet::setInstance(std::shared_ptr<PictureOutlet> outlet) { current() = std::move(outlet); }

}  // namespace cb
