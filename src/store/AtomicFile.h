#pragma once
// Replaces a file atomically: the bytes go to a temporary file in the same folder, which is
// flushed and fsync'ed, renamed over the old name, and then the folder is fsync'ed. A crash, a
// kill or a full disk leaves the old file or the new one, never a truncated one.
//
// Temporary files are named <name>.tmp.<pid>.<n>; removeLeftovers() deletes the ones a killed
// process left behind.
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class AtomicFile {
public:
    // Writes `pieces` one after another as the new content of `path`. Throws StoreError naming
    // the step and the system error; the old file is then untouched and no temporary file is
    // left. (A failure of the final folder fsync is reported too, although the new file is in
    // place by then.)
    static void write(const std::string& path, std::span<const std::span<const uint8_t>> pieces);
    static void write(const std::string& path, std::span<const uint8_t> bytes) {
        const std::span<const uint8_t> one[] = {bytes};
        write(path, one);
    }

    // Writes `bytes` as a new file named nameFor(1), or nameFor(2), nameFor(3).. when that name
    // is taken (by a file of any kind), never replacing anything; returns the path written. The
    // bytes are fsync'ed before the file takes its name. Throws StoreError.
    static constexpr int kMaxFreshNames = 999;
    [[nodiscard]] static std::string writeFresh(const std::function<std::string(int n)>& nameFor,
                                                std::span<const uint8_t> bytes);

    // Gives the file at `from` the name `path` as well (a hard link renamed over `path`, then the
    // folder fsync'ed), keeping `from`. False, with nothing changed, where the folder has no hard
    // links; throws StoreError for any other failure.
    [[nodiscard]] static bool linkOver(const std::string& from, const std::string& path);

    // The temporary name prefix for `fileName` ("Sketch003.df" -> "Sketch003.df.tmp.").
    static std::string tempPrefix(const std::string& fileName) { return fileName + ".tmp."; }

    // Removes every file in `folder` whose name is tempPrefix(n) + something for one of `names`.
    // Returns how many were removed; a missing folder removes nothing.
    static int removeLeftovers(const std::string& folder, const std::vector<std::string>& names);
    // Removes every file in `folder` whose name `isLeftover` picks. Returns how many went.
    static int removeLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftover);

    // What a file that could not be read is renamed with when it is kept aside, so that nothing
    // is lost where a new file takes its name: ".unreadable-YYYYMMDD-HHMMSS", of the time now.
    static std::string unreadableSuffix();
    // Renames the file at `path` to path + unreadableSuffix() (with "-2", "-3".. when that name is
    // taken; never over a file) and fsync's its folder. Returns the new path; throws StoreError.
    [[nodiscard]] static std::string keepAside(const std::string& path);

    // fsync's a folder (after creating or renaming something in it). Returns errno or 0.
    static int syncFolder(const std::string& folder);

private:
    // Writes `pieces` to a new temporary file beside `path`, fsync'ed and closed; returns its
    // name. Throws StoreError (no temporary file is left).
    static std::string writeTemp(const std::string& path, std::span<const std::span<const uint8_t>> pieces);

public:
    // --- tests -----------------------------------------------------------------------------
    enum class Step { Create, Write, Sync, Close, Rename, SyncFolder };
    // Makes the next write fail at `step` with `error` (once), as if the system call had; with
    // `fileName`, the next write of a file of that name.
    static void failNextForTest(std::optional<Step> step, int error = EIO, std::string fileName = {});
};

}  // namespace store
