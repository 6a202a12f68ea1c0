#pragma once
// Moves the store of an earlier desktop build, which kept its files in SaveData/ under the working
// directory, into the store folder the app uses now, so nothing is left behind and nothing is lost.
//
// The move never leaves a half on both sides: a marker (kMarkerName, holding the old folder's
// path) is written atomically into the new folder first; then every file is copied (AtomicFile:
// a temporary name, fsync, rename, fsync of the folder); only then are the old files removed,
// the old lock file and SaveData/ itself last, and the marker goes. A run killed anywhere in
// between finds the marker at the next start and finishes the move from where the old folder
// stands (copying what is still there again), so at every moment one whole copy exists. A move
// that fails takes back what it copied while the old copy is still whole.
//
// Not moved: when the new folder already has files of its own (both are kept: Conflict), and while
// an earlier app still holds the old folder's lock (Busy). The folder's advisory lock is taken for
// the whole move; the new folder must be the caller's (G_SaveCtr holds its lock).
#include <functional>
#include <string>

namespace store {

struct OldFolderMove {
    enum class Kind { Nothing, Moved, Conflict, Busy, Failed };
    Kind kind = Kind::Nothing;
    int files = 0;     // moved
    std::string from;  // the old folder
    std::string why;   // Failed: what went wrong

    static constexpr const char* kMarkerName = "Colorbook.moving";

    // Moves the files of `oldFolder` into `newFolder` (both without a trailing slash), or finishes
    // a move a marker in `newFolder` tells of. An empty `oldFolder` only finishes such a move.
    // `afterStep` (tests) runs after each step that changes a file: the marker, each copy, each
    // removal, the old folder's removal, the marker's removal.
    static OldFolderMove run(const std::string& oldFolder, const std::string& newFolder,
                             const std::function<void()>& afterStep = {});

    // The one line that says what happened (empty for Nothing), paths as `shown` writes them.
    std::string message(const std::string& newFolder,
                        const std::function<std::string(const std::string&)>& shown) const;
};

}  // namespace store
