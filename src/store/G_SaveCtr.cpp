#include "store/G_SaveCtr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "core/G_Data.h"
#include "os/Application.h"
#include "os/DateTime.h"
#include "os/FileRead.h"
#include "services/GameServices.h"
#include "os/Log.h"
#include "store/AtomicFile.h"
#include "store/FinishMarks.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveData.h"
#include "store/NrbfReader.h"
#include "store/NrbfWriter.h"

namespace {

// The largest store file read: the biggest PNG a sketch may hold plus room for the records.
constexpr size_t kMaxFileBytes = store::nrbf::kMaxSketchBytes + (size_t(64) << 10);
// A shorter flag array is refused on load, so one flag per sketch is present in whatever Load_File
// adopts.
constexpr size_t kMinLockFlags = size_t(G_Def::MAX::SKETCH);

std::vector<std::string> storeFileNames() {
    std::vector<std::string> names;
    for (int i = 0; i < int(G_Def::MAX::SKETCH); ++i) {
        names.push_back(G_SaveCtr::SketchFileName(i));
        names.push_back(HistoryCtr::HistoryFileName(i));
        names.push_back(HistoryCtr::HistoryFileName(i) + HistoryCtr::kNextSuffix);
    }
    names.emplace_back(G_SaveCtr::kLockFileName);
    names.emplace_back(FinishMarks::kFileName);
    return names;
}

// Marked noreturn so that value-returning callers may end in a catch block that calls it.
[[noreturn]] void readFailure(const std::string& path, const std::string& why) {
    throw StoreError(path, "cannot read " + path + ": " + why);
}

// The whole file, at most kMaxFileBytes; only regular files (a FIFO must not block the read).
std::vector<uint8_t> readWholeFile(const std::string& path) {
    try {
        return cb::readRegularFile(path, kMaxFileBytes);
    } catch (const cb::FileReadError& e) {
        readFailure(path, e.what());
    }
}

cb::DateTime stampOf(const SaveDate& d, const char* which) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (d.nYear % 4 == 0 && d.nYear % 100 != 0) || d.nYear % 400 == 0;
    const bool valid = d.nYear >= 1 && d.nYear <= 9999 && d.nMonth >= 1 && d.nMonth <= 12 && d.nDay >= 1 &&
                       d.nDay <= kDays[d.nMonth - 1] + (d.nMonth == 2 && leap ? 1 : 0) && d.nHour >= 0 &&
                       d.nHour <= 23 && d.nMin >= 0 && d.nMin <= 59 && d.nSec >= 0 && d.nSec <= 59 && d.nMillSec >= 0 &&
                       d.nMillSec <= 999;
    if (!valid) {
        char text[96];
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", d.nYear, d.nMonth, d.nDay, d.nHour, d.nMin, d.nSec,
                      d.nMillSec);
        throw SaveDataError(std::string("the ") + which + " time stamp " + text + " is not a valid date and time");
    }
    return cb::DateTime{d.nYear, d.nMonth, d.nDay, d.nHour, d.nMin, d.nSec, d.nMillSec};
}

struct Barrier {
    std::function<void()> barrier;
};
std::function<void()>& writeBarrier() { return cb::ownedState<Barrier>().barrier; }

void passBarrier() {
    if (auto& barrier = writeBarrier()) barrier();
}

}  // namespace

void G_SaveCtr::SetWriteBarrier(std::function<void()> barrier) { writeBarrier() = std::move(barrier); }

void G_SaveCtr::WaitForWriter() { passBarrier(); }

std::string G_SaveCtr::PrepareSketchWrite(int index) {
    if (index < 0 || size_t(index) >= kLockSlot) throw std::out_of_range("sketch index " + std::to_string(index));
    prepareFolder();
    if (unreadable_[size_t(index)]) keepAside(size_t(index));
    return slotPath(size_t(index));
}

void G_SaveCtr::SketchWritten(int index, bool stored) {
    if (index < 0 || size_t(index) >= kLockSlot) return;
    pending_[size_t(index)] = !stored;
    if (stored) ++filesWritten_;
}

void G_SaveCtr::ResetForTest() {
    cb::Singleton<G_SaveCtr>::reset();
    // The undo histories belong to the store's folder.
    HistoryCtr::ResetForTest();
}

G_SaveCtr::G_SaveCtr() {
    t_FilePath = "/SaveData/";
    if (cb::Application::platform() == cb::RuntimePlatform::Android)
        t_FilePath = cb::Application::persistentDataPath() + "/";
    else if (!cb::Application::storeFolder().empty())
        t_FilePath = cb::Application::storeFolder() + "/";  // the desktop's own data folder
    else
        t_FilePath = std::string(".") + "/SaveData/";
    lockFolder();
    // Temporary files are a killed save's only while no other app runs on the folder.
    if (ownsFolder_) leftoversRemoved_ = store::AtomicFile::removeLeftovers(t_FilePath, storeFileNames());
}

G_SaveCtr::~G_SaveCtr() {
    // Closing the descriptor releases the advisory lock, so another instance can then own the
    // folder.
    if (lockFd_ >= 0) ::close(lockFd_);
}

void G_SaveCtr::lockFolder() {
#ifndef __EMSCRIPTEN__
    try {
        prepareFolder();
    } catch (const StoreError&) {
        return;  // no folder to own; every save reports why
    }
    const std::string path = t_FilePath + kFolderLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        const bool seen = ::lstat(path.c_str(), &st) == 0;
        if (seen && S_ISDIR(st.st_mode))
            lockRefusal_ = path + " is a folder";
        else if (seen && S_ISLNK(st.st_mode))
            lockRefusal_ = path + " is a symbolic link";
        else
            lockRefusal_ = path + " cannot be opened: " + std::strerror(err);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lockRefusal_ = path + " is not a regular file";
        ::close(fd);
        return;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        heldByOther_ = err == EWOULDBLOCK;
        if (!heldByOther_) lockRefusal_ = path + " cannot be locked: " + std::strerror(err);
        ::close(fd);
        return;
    }
    lockFd_ = fd;
    ownsFolder_ = true;
#else
    // One tab's storage: nothing else writes it.
    ownsFolder_ = true;
#endif
}

std::string G_SaveCtr::slotPath(size_t slot) const {
    return t_FilePath + (slot == kLockSlot ? std::string(kLockFileName) : SketchFileName(int(slot)));
}

void G_SaveCtr::keepAside(size_t slot) {
    const std::string path = slotPath(slot);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        unreadable_[slot] = false;  // gone (or replaced) since it was read
        return;
    }
    const std::string stamp = store::AtomicFile::unreadableSuffix();
    for (int n = 1; n < 100; ++n) {
        const std::string aside = path + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        // A second name for the old file: the write then replaces only the first one.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            store::AtomicFile::syncFolder(t_FilePath);
            unreadable_[slot] = false;
            return;
        }
        if (errno == EEXIST) continue;
        // Folders without hard links: a rename that never replaces.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            store::AtomicFile::syncFolder(t_FilePath);
            unreadable_[slot] = false;
            return;
        }
        throw StoreError(path, "cannot save " + path +
                                   ": the file there could not be read and cannot be kept aside as " + aside + ": " +
                                   std::strerror(errno));
    }
    throw StoreError(path, "cannot save " + path + ": too many unreadable copies are kept aside already");
}

void G_SaveCtr::writeSlot(size_t slot) {
    auto& data = G_Data::Instance();
    prepareFolder();
    if (unreadable_[slot]) keepAside(slot);
    if (slot == kLockSlot) {
        BinarySerialize(data.bLockSketch, slotPath(slot));
    } else {
        // The history (when it changed) and the colouring go as a pair: no kill between the two
        // writes leaves a colouring whose history cannot undo it.
        auto& histories = HistoryCtr::Instance();
        std::optional<std::vector<uint8_t>> history;
        if (histories.IsDirty(int(slot))) history = histories.TakeForWrite(int(slot))->Encode();
        std::string historyError;
        try {
            HistoryCtr::WritePair(
                histories.PathOf(int(slot)), history ? &*history : nullptr,
                [&] { BinarySerialize(data.arrSketch[slot], slotPath(slot)); }, historyError);
        } catch (...) {
            if (history) histories.WriteFailed(int(slot));
            throw;
        }
        if (!historyError.empty()) {
            histories.WriteFailed(int(slot));
            cb::Log::error("undo history not stored: " + historyError);
        }
    }
    pending_[slot] = false;
    ++filesWritten_;
}

void G_SaveCtr::store(size_t first) {
    passBarrier();
    pending_[first] = true;
    std::optional<StoreError> failure;
    auto attempt = [&](size_t slot) {
        try {
            writeSlot(slot);
        } catch (const StoreError& e) {
            if (!failure) failure = e;
        }
    };
    attempt(first);
    for (size_t slot = 0; slot <= kLockSlot; ++slot)
        if (slot != first && pending_[slot] && (slot == kLockSlot || slot < G_Data::Instance().arrSketch.size()))
            attempt(slot);
    if (failure) throw *failure;
}

void G_SaveCtr::StorePending() {
    // One call is enough: store() goes on to the remaining pending slots itself. With nothing
    // pending this does nothing.
    for (size_t slot = 0; slot <= kLockSlot; ++slot)
        if (pending_[slot]) return store(slot);
}

bool G_SaveCtr::HasPending() const {
    for (bool p : pending_)
        if (p) return true;
    return false;
}

std::string G_SaveCtr::SketchFileName(int index) {
    char name[32];
    // Pads to three digits: index 7 gives Sketch007.df.
    std::snprintf(name, sizeof name, "Sketch%03d.df", index);
    return name;
}

void G_SaveCtr::prepareFolder() {
    if (cb::Application::platform() == cb::RuntimePlatform::Android) return;
    // Without its trailing slash the path splits cleanly: "./SaveData/" becomes "./SaveData",
    // whose parent is ".".
    std::string folder = t_FilePath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Creates first and asks afterwards, so a folder made by another process in between is no
    // error.
    if (::mkdir(folder.c_str(), 0777) == 0) {
        const auto slash = folder.find_last_of('/');
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        // A new folder is an entry in its parent; until the parent is synced, a power loss could
        // drop the folder together with the files in it.
        if (const int err = store::AtomicFile::syncFolder(parent); err != 0)
            throw StoreError(folder, "cannot save: fsync of " + parent + " after creating " + folder +
                                         " failed: " + std::strerror(err));
        return;
    }
    // Saved before stat, which may change errno.
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    // Both errors mean that a file stands where a folder is needed, at the end of the path or
    // within it. The cause lets callers tell this from other failures.
    const bool inTheWay = err == EEXIST || err == ENOTDIR;
    throw StoreError(folder,
                     "cannot save: cannot create the folder " + folder + ": " +
                         (err == EEXIST ? std::string("a file of that name is in the way") : std::strerror(err)),
                     inTheWay ? StoreError::Cause::FileInFoldersPlace : StoreError::Cause::Failed);
}

void G_SaveCtr::SavePaper(int _nIndex) {
    auto& data = G_Data::Instance();
    if (_nIndex < 0 || size_t(_nIndex) >= data.arrSketch.size() || size_t(_nIndex) >= kLockSlot)
        throw std::out_of_range("SavePaper: sketch index " + std::to_string(_nIndex) + " is out of range");
    passBarrier();
    // The sketch's undo history goes with it: it ends in this colouring from now on, whether or
    // not this write succeeds, and is written beside it when the sketch's file is.
    HistoryCtr::Instance().Stamp(_nIndex);
    store(size_t(_nIndex));
}

void G_SaveCtr::Save_AdOpenSketch() { store(kLockSlot); }

int G_SaveCtr::Load_File() {
    passBarrier();
    auto& data = G_Data::Instance();
    loadFailures_.clear();
    // A file that is there as a regular file but does not read is kept aside before it is first
    // written over; a missing one is simply new.
    auto failed = [&](size_t slot, const std::exception& e) {
        loadFailures_.emplace_back(e.what());
        struct stat st {};
        if (::lstat(slotPath(slot).c_str(), &st) == 0 && S_ISREG(st.st_mode)) unreadable_[slot] = true;
    };
    for (size_t i = 0; i < data.arrSketch.size() && i < kLockSlot; ++i) {
        if (pending_[i]) continue;  // memory is newer than the file
        try {
            data.arrSketch[i] = BinaryDeserialize<Sketch_Info>(slotPath(i));
            unreadable_[i] = false;
        } catch (const std::exception& e) {
            failed(i, e);
        }
    }
    if (!pending_[kLockSlot]) {
        const std::string lock = slotPath(kLockSlot);
        try {
            auto flags = BinaryDeserialize<std::vector<bool>>(lock);
            if (flags.size() < kMinLockFlags)
                readFailure(lock, "it holds " + std::to_string(flags.size()) + " lock flags, fewer than " +
                                      std::to_string(kMinLockFlags));
            data.bLockSketch = std::move(flags);
            unreadable_[kLockSlot] = false;
        } catch (const std::exception& e) {
            failed(kLockSlot, e);
        }
    }
    return 1;
}

template <>
void G_SaveCtr::BinarySerialize<Sketch_Info>(const Sketch_Info& t, const std::string& filePath) {
    // Refused before encoding, since the reader would reject such a file. A null txbyte has no
    // size to check and is encoded as it is.
    if (t.txbyte && t.txbyte->size() > store::nrbf::kMaxSketchBytes)
        throw StoreError(filePath, "cannot save " + filePath + ": " + std::to_string(t.txbyte->size()) +
                                       " PNG bytes, more than the 64 MiB a sketch file may hold");
    const auto pieces = store::NrbfWriter::sketchInfo(t);
    // Written in this order, the three pieces make up one continuous stream.
    const std::span<const uint8_t> parts[] = {pieces.head, pieces.body, pieces.tail};
    store::AtomicFile::write(filePath, parts);
}

template <>
void G_SaveCtr::BinarySerialize<std::vector<bool>>(const std::vector<bool>& t, const std::string& filePath) {
    if (t.size() > kMaxFileBytes - 64)
        throw StoreError(filePath,
                         "cannot save " + filePath + ": " + std::to_string(t.size()) + " lock flags are too many");
    const auto pieces = store::NrbfWriter::booleanArray(t);
    store::AtomicFile::write(filePath, std::span<const uint8_t>(pieces.head));
}

template <>
Sketch_Info G_SaveCtr::BinaryDeserialize<Sketch_Info>(const std::string& filePath) {
    const auto bytes = readWholeFile(filePath);
    try {
        return store::NrbfReader::readSketchInfo(bytes);
    } catch (const store::NrbfError& e) {
        // Turns a decoding error into a StoreError, which adds the path to the offset and reason.
        readFailure(filePath, e.what());
    }
}

template <>
std::vector<bool> G_SaveCtr::BinaryDeserialize<std::vector<bool>>(const std::string& filePath) {
    const auto bytes = readWholeFile(filePath);
    try {
        return store::NrbfReader::readBooleanArray(bytes);
    } catch (const store::NrbfError& e) {
        readFailure(filePath, e.what());
    }
}

int G_SaveCtr::Load_Cloud(std::shared_ptr<AllSaveData>& _saveData_File, std::shared_ptr<AllSaveData>& _saveData_Cloud) {
    if (!_saveData_File) throw std::invalid_argument("Load_Cloud: the file record is null");
    auto& saveData = G_SaveData::Instance();
    std::shared_ptr<AllSaveData> chosen = _saveData_File;
    if (cb::GameServices::signedIn() && saveData.saveString) {
        // Parsed before anything is adopted: a throw leaves m_saveData unchanged. A JSON null
        // gives no cloud record, and the file record is used.
        _saveData_Cloud = G_SaveData::FromJson(*saveData.saveString);
        if (_saveData_Cloud) {
            const int64_t fileTime = stampOf(_saveData_File->dtLastSave, "file").totalMilliseconds();
            const int64_t cloudTime = stampOf(_saveData_Cloud->dtLastSave, "cloud").totalMilliseconds();
            if (fileTime > cloudTime) {
                // Exactly 5000 ms apart is still close enough, and the newer record wins; at 5001
                // ms the result is 2 and m_saveData stays, though _saveData_Cloud already holds
                // the parsed record for the caller.
                if (fileTime - cloudTime > 5000) return 2;
                chosen = _saveData_File;
            } else {
                // Equal stamps end up here too, so the cloud record wins a tie.
                if (cloudTime - fileTime > 5000) return 2;
                chosen = _saveData_Cloud;
            }
        }
    }
    saveData.m_saveData = chosen;
    return 1;
}
