#include "platform/StorageSync.h"

#include <utility>

namespace cb {
namespace {
StorageSync::Flusher& flusher() {
    static StorageSync::Flusher f;
    return f;
}
}  // namespace

void StorageSync::setFlusher(Flusher f) { flusher() = std::move(f); }

void StorageSync::written(const std::string& path) {
    if (flusher()) flusher()(path);
}

}  // namespace cb
