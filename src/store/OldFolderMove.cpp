#include "store/OldFolderMove.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "os/FileRead.h"
#include "store/AtomicFile.h"
#include "store/G_SaveCtr.h"
#include "store/StoreError.h"

namespace store {

namespace {

// The largest file moved: a picture of one's own at the import's limit is well below it.
constexpr size_t kMaxFileBytes = size_t(1) << 30;

bool isOwnFile(const std::string& name) {
    return name == G_SaveCtr::kFolderLockName || name == OldFolderMove::kMarkerName ||
           name.find(".tmp.") != std::string::npos;
}

// The regular files of `folder` that hold a person's things (not the lock, the marker or a
// temporary file), sorted; links and folders are left where they are.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || isOwnFile(name)) continue;
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string parentOf(const std::string& folder) {
    const auto slash = folder.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

// The advisory lock of an earlier app on `folder`: the open descriptor, -1 when it holds it
// (errno EWOULDBLOCK) or the lock file cannot be opened.
int lockOld(const std::string& folder) {
    const std::string path = folder + "/" + G_SaveCtr::kFolderLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string readMarker(const std::string& newFolder) {
    const std::string path = newFolder + "/" + OldFolderMove::kMarkerName;
    if (::access(path.c_str(), F_OK) != 0) return "";
    try {
        const std::vector<uint8_t> bytes = cb::readRegularFile(path, 64 << 10);
        std::string text(bytes.begin(), bytes.end());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    } catch (const cb::FileReadError&) {
        return "";
    }
}

void removeMarker(const std::string& newFolder) {
    ::unlink((newFolder + "/" + OldFolderMove::kMarkerName).c_str());
    AtomicFile::syncFolder(newFolder);
}

}  // namespace

OldFolderMove OldFolderMove::run(const std::string& oldFolderIn, const std::string& newFolder,
                                 const std::function<void()>& afterStep) {
    auto step = [&] {
        if (afterStep) afterStep();
    };
    OldFolderMove r;
    const std::string marker = readMarker(newFolder);
    const bool resuming = !marker.empty() && marker[0] == '/';
    if (!marker.empty() && !resuming) removeMarker(newFolder);  // not one of ours: nothing to finish
    const std::string oldFolder = resuming ? marker : oldFolderIn;
    r.from = oldFolder;
    if (oldFolder.empty() || sameFolder(oldFolder, newFolder)) return r;
    struct stat st {};
    if (::lstat(oldFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (resuming) {
            removeMarker(newFolder);  // the move had removed the old folder already
            r.kind = Kind::Moved;
        }
        return r;
    }
    const std::vector<std::string> names = filesIn(oldFolder);
    if (names.empty() && !resuming) return r;

    // Takes back the copies of what the old folder still holds whole and the marker; the copies of
    // files it no longer holds stay (they are the only ones). The new folder is then in use.
    auto takeBack = [&] {
        for (const std::string& n : names) ::unlink((newFolder + "/" + n).c_str());
        AtomicFile::syncFolder(newFolder);
        removeMarker(newFolder);
    };
    const int lockFd = lockOld(oldFolder);
    if (lockFd < 0) {
        const int err = errno;
        if (resuming) takeBack();
        errno = err;
        if (errno == EWOULDBLOCK) {
            r.kind = Kind::Busy;
        } else {
            r.kind = Kind::Failed;
            r.why = "its lock file cannot be opened: " + std::string(std::strerror(errno));
        }
        return r;
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lockFd};

    if (!resuming) {
        if (!filesIn(newFolder).empty()) {
            r.kind = Kind::Conflict;
            return r;
        }
        try {
            const std::string text = oldFolder + "\n";
            AtomicFile::write(newFolder + "/" + kMarkerName,
                              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        } catch (const StoreError& e) {
            r.kind = Kind::Failed;
            r.why = e.what();
            return r;
        }
        step();
    }
    // What a killed copy left in the new folder.
    AtomicFile::removeLeftovers(newFolder, names);

    // Copy. The old files stay whole until every copy is in place.
    for (const std::string& name : names) {
        try {
            const std::vector<uint8_t> bytes = cb::readRegularFile(oldFolder + "/" + name, kMaxFileBytes);
            AtomicFile::write(newFolder + "/" + name, bytes);
        } catch (const std::exception& e) {
            takeBack();
            r.kind = Kind::Failed;
            r.why = "the copy of " + name + " failed: " + e.what();
            return r;
        }
        step();
    }
    // Remove the old ones.
    for (const std::string& name : names) {
        if (::unlink((oldFolder + "/" + name).c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            AtomicFile::syncFolder(oldFolder);
            // Both copies are whole: the new folder is the one in use from now on.
            removeMarker(newFolder);
            r.kind = Kind::Failed;
            r.files = int(names.size());
            r.why = "copied, but the old " + name + " cannot be removed: " + std::strerror(err);
            return r;
        }
        step();
    }
    AtomicFile::syncFolder(oldFolder);
    ::unlink((oldFolder + "/" + G_SaveCtr::kFolderLockName).c_str());
    if (::rmdir(oldFolder.c_str()) == 0) AtomicFile::syncFolder(parentOf(oldFolder));
    step();
    removeMarker(newFolder);
    step();
    r.kind = Kind::Moved;
    r.files = int(names.size());
    return r;
}

std::string OldFolderMove::message(const std::string& newFolder,
                                   const std::function<std::string(const std::string&)>& shown) const {
    const std::string from = shown(this->from), to = shown(newFolder);
    switch (kind) {
        case Kind::Nothing: return "";
        case Kind::Moved: return "moved the colourings of an earlier Colorbook from " + from + " to " + to;
        case Kind::Conflict:
            return from + " holds colourings of an earlier Colorbook and " + to +
                   " has colourings too: both are kept, and this Colorbook uses " + to;
        case Kind::Busy:
            return "an earlier Colorbook is open on " + from + ": its colourings stay there until it is closed";
        case Kind::Failed:
            return "the colourings in " + from + " could not be moved to " + to + " (" + why + "); " +
                   (files > 0 ? "both copies are kept" : "they stay in " + from);
    }
    return "";
}

}  // namespace store
