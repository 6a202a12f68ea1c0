#pragma once
// Where a platform's files are a working copy of storage kept elsewhere (a browser keeps the
// app's folder in IndexedDB), a replaced file is kept only once it has been copied there.
// Writers call written() after each file they replace; the platform installs the flusher that
// starts the copy (on the desktop there is none: a renamed file is already kept).
#include <functional>
#include <string>

namespace cb {

class StorageSync {
public:
    using Flusher = std::function<void(const std::string& path)>;
    // Installs the flusher (an empty one removes it).
    static void setFlusher(Flusher flusher);
    // A file at `path` was replaced; starts its copy to lasting storage.
    static void written(const std::string& path);
};

}  // namespace cb
