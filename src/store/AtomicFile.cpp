#include "store/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "os/DateTime.h"
#include "os/StorageSync.h"
#include "store/StoreError.h"
#include "base/AppState.h"

namespace store {
namespace {

struct Fault {
    std::optional<AtomicFile::Step> step;
    int error = EIO;
    std::string fileName;  // empty: any file
};
Fault& fault() { return cb::ownedState<Fault>(); }

bool endsWithName(const std::string& path, const std::string& name) {
    return name.empty() || path == name ||
           (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
            path[path.size() - name.size() - 1] == '/');
}

// True (with errno set) when the test asked this step of a write of `path` to fail.
bool injected(AtomicFile::Step step, const std::string& path = {}) {
    auto& f = fault();
    if (f.step && *f.step == step && endsWithName(path, f.fileName)) {
        f.step.reset();
        errno = f.error;
        return true;
    }
    return false;
}

// Gives the folder to fsync: "a/b.df" gives "a", "/b.df" gives "/" and a bare "b.df" gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string sysError(int err) { return std::strerror(err); }

// A name taken by a folder, or a folder path running through a file, stays in the way.
StoreError::Cause causeOf(int err) {
    if (err == EISDIR) return StoreError::Cause::FolderInFilesPlace;
    if (err == ENOTDIR) return StoreError::Cause::FileInFoldersPlace;
    return StoreError::Cause::Failed;
}

[[noreturn]] void raise(const std::string& path, const std::string& what, int err) {
    throw StoreError(path, "cannot save " + path + ": " + what + ": " + sysError(err), causeOf(err));
}

}  // namespace

void AtomicFile::failNextForTest(std::optional<Step> step, int error, std::string fileName) {
    fault() = {step, error, std::move(fileName)};
}

int AtomicFile::syncFolder(const std::string& folder) {
    if (injected(Step::SyncFolder)) return errno;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Saved at once, because close() below may change errno.
        err = errno;
        break;
    }
    ::close(fd);
    return err;
}

std::string AtomicFile::writeTemp(const std::string& path, std::span<const std::span<const uint8_t>> pieces) {
    static std::atomic<unsigned> counter{0};
    std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);

    const int fd = injected(Step::Create, path)
                       ? -1
                       : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) raise(path, "cannot create the temporary file " + tmp, errno);

    auto abandon = [&](const std::string& what, int err, bool open) {
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        raise(path, what, err);
    };

    for (auto piece : pieces) {
        const uint8_t* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            const ssize_t n = injected(Step::Write, path) ? -1 : ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                abandon("writing " + tmp + " failed", errno, true);
            }
            p += n;
            left -= size_t(n);
        }
    }
    while (injected(Step::Sync, path) || ::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        abandon("fsync of " + tmp + " failed", errno, true);
    }
    if (injected(Step::Close, path)) {
        const int err = errno;
        ::close(fd);
        abandon("closing " + tmp + " failed", err, false);
    }
    if (::close(fd) != 0 && errno != EINTR) abandon("closing " + tmp + " failed", errno, false);
    return tmp;
}

void AtomicFile::write(const std::string& path, std::span<const std::span<const uint8_t>> pieces) {
    const std::string tmp = writeTemp(path, pieces);
    if (injected(Step::Rename, path) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        raise(path, "renaming " + tmp + " over it failed", err);
    }
    const int err = syncFolder(folderOf(path));
    cb::StorageSync::written(path);  // the new file is in place: copy it on to lasting storage
    if (err != 0) raise(path, "the new file is in place but fsync of its folder " + folderOf(path) + " failed", err);
}

namespace {

// Gives the temporary file `tmp` the name `path` unless a file (of any kind) has it: 0, or EEXIST
// when the name is taken, or another errno.
int takeFreeName(const std::string& tmp, const std::string& path) {
#ifndef __EMSCRIPTEN__
    if (::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return 0;
    }
    const int err = errno;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS) return err;
#endif
#if defined(__linux__) && defined(SYS_renameat2) && !defined(__EMSCRIPTEN__)
    // A folder without hard links: a rename that never replaces.
    if (::syscall(SYS_renameat2, AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
        return 0;
    if (errno == EEXIST) return EEXIST;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Nothing better where neither is there (the browser's in-memory folder, one writer).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return EEXIST;
    return ::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string AtomicFile::writeFresh(const std::function<std::string(int n)>& nameFor, std::span<const uint8_t> bytes) {
    const std::string first = nameFor(1);
    const std::span<const uint8_t> one[] = {bytes};
    const std::string tmp = writeTemp(first, one);
    for (int n = 1; n <= kMaxFreshNames; ++n) {
        std::string path = n == 1 ? first : nameFor(n);
        const int err = injected(Step::Rename, path) ? errno : takeFreeName(tmp, path);
        if (err == EEXIST) continue;
        if (err != 0) {
            ::unlink(tmp.c_str());
            raise(path, "giving " + tmp + " its name failed", err);
        }
        const int synced = syncFolder(folderOf(path));
        cb::StorageSync::written(path);
        if (synced != 0)
            raise(path, "the new file is in place but fsync of its folder " + folderOf(path) + " failed", synced);
        return path;
    }
    ::unlink(tmp.c_str());
    raise(first, "every name up to " + nameFor(kMaxFreshNames) + " is taken", EEXIST);
}

bool AtomicFile::linkOver(const std::string& from, const std::string& path) {
#ifdef __EMSCRIPTEN__
    // The browser's in-memory folder has no hard links.
    (void)from;
    (void)path;
    return false;
#endif
    static std::atomic<unsigned> counter{0};
    const std::string tmp = path + ".tmp." + std::to_string(::getpid()) + ".l" + std::to_string(++counter);
    if (::link(from.c_str(), tmp.c_str()) != 0) {
        const int err = errno;
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV || err == ENOSYS) return false;
        raise(path, "cannot link " + from + " as " + tmp, err);
    }
    if (injected(Step::Rename, path) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        raise(path, "renaming " + tmp + " over it failed", err);
    }
    const int err = syncFolder(folderOf(path));
    cb::StorageSync::written(path);
    if (err != 0) raise(path, "the new file is in place but fsync of its folder " + folderOf(path) + " failed", err);
    return true;
}

std::string AtomicFile::unreadableSuffix() {
    const cb::DateTime t = cb::DateTime::now();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, ".unreadable-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return stamp;
}

std::string AtomicFile::keepAside(const std::string& path) {
    const std::string suffix = unreadableSuffix();
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + suffix + (n > 1 ? "-" + std::to_string(n) : "");
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;  // a rename would replace it
        if (::rename(path.c_str(), aside.c_str()) != 0)
            throw StoreError(path, "cannot keep " + path + " aside as " + aside + ": " + std::strerror(errno));
        syncFolder(folder);
        return aside;
    }
    throw StoreError(path, "cannot keep " + path + " aside: too many unreadable copies are kept aside already");
}

int AtomicFile::removeLeftovers(const std::string& folder, const std::vector<std::string>& names) {
    return removeLeftovers(folder, [&](std::string_view name) {
        for (const auto& n : names) {
            const std::string prefix = tempPrefix(n);
            // The name must be longer than the prefix: "Sketch003.df.tmp.81.1" matches, a bare
            // "Sketch003.df.tmp." does not.
            if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) return true;
        }
        return false;
    });
}

int AtomicFile::removeLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftover) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    // Names are gathered first and deleted after closedir(), so the folder does not change while
    // it is being read.
    std::vector<std::string> doomed;
    while (const dirent* e = ::readdir(dir))
        if (isLeftover(e->d_name)) doomed.emplace_back(e->d_name);
    ::closedir(dir);
    std::string base = folder.empty() ? "./" : folder;
    if (base.back() != '/') base += '/';
    int removed = 0;
    for (const auto& name : doomed)
        if (::unlink((base + name).c_str()) == 0) ++removed;
    if (removed > 0) syncFolder(base);
    return removed;
}

}  // namespace store
