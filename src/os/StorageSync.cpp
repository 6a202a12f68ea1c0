#include "os/StorageSync.h"

#include <utility>
#include "base/AppState.h"

namespace cb {
namespace {
struct Held {
    StorageSync::Flusher flusher;
};
StorageSync::Flusher& flusher() { return ownedState<Held>().flusher; }
}  // namespace

void StorageSync::setFlusher(Flusher f) { flusher() = std::move(f); }

void StorageSync::written(const std::string& path) {
    if (flusher()) flusher()(path);
}

// The same flusher: the browser's puts the named file when it is there and deletes its record
// when it is gone.
void StorageSync::removed(const std::string& path) { written(path); }

}  // namespace cb
