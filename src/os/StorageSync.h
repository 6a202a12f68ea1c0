#pragma once
// Where a platform's files are a working copy of storage kept elsewhere (a browser keeps the
// app's folder in IndexedDB), a replaced file is kept, and a removed one gone, only once the
// change has been copied there. Writers call written() after each file they replace and removed()
// after files they remove; the platform installs the flusher that starts the copy (on the
// desktop there is none: a renamed or removed file is already so for good).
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
    // Files were removed (`path` one of them); starts the copy of the folder as it now is.
    static void removed(const std::string& path);
};

}  // namespace cb
