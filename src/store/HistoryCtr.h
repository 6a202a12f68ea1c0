#pragma once
// The undo histories of the twelve sketches: kept in memory while the app runs and, for each
// sketch, in a file of its own beside its store file ("Sketch003.undo" beside "Sketch003.df"),
// written atomically whenever the store writes that sketch.
//
// A history belongs to one picture: it is opened against the stored colouring of its sketch and
// set aside (renamed to "<name>.bad", with a log line) when it is damaged, too large or ends in
// another picture; the sketch then opens with an empty history and its colouring untouched.
//
// Caps (the oldest steps go first): kMaxSteps per sketch, kMaxFileBytes per sketch (memory and
// file alike) and kMaxMemoryBytes for all histories together.
//
// A colouring and its history are written as a pair (WritePair), so that no kill leaves a
// colouring whose history cannot undo it: the history goes first to "<name>.new", then the
// colouring replaces its file, then the history takes "<name>" too. When the history under
// "<name>" does not end in the stored colouring but the one under "<name>.new" does (the kill came
// between the colouring and its history), the next reading puts the waiting one in its place.
// Readers that know nothing of ".new" see the same two files as before.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "core/G_Def.h"
#include "store/SketchHistory.h"

struct Sketch_Info;

class HistoryCtr {
public:
    static constexpr size_t kMaxSteps = 200;
    static constexpr size_t kMaxFileBytes = size_t(16) << 20;
    static constexpr size_t kMaxMemoryBytes = size_t(48) << 20;

    struct Limits {
        size_t nMaxSteps = kMaxSteps;
        size_t nMaxFileBytes = kMaxFileBytes;
        size_t nMaxMemoryBytes = kMaxMemoryBytes;
    };

    static HistoryCtr& Instance() { return cb::Singleton<HistoryCtr>::instance(); }
    // Tests: forgets every history in memory (the files stay), as at a new start.
    static void ResetForTest() { cb::Singleton<HistoryCtr>::reset(); }

    // "Sketch" + index formatted "000" + ".undo".
    static std::string HistoryFileName(int index);
    // The hash a history names its picture by: of the stored PNG bytes (0 when never stored).
    static uint64_t PictureHash(const Sketch_Info& info);

    Limits limits;

    // The history of sketch `index`, read from its file the first time and checked against
    // G_Data.arrSketch[index] every time. Never throws for a bad file.
    SketchHistory& Open(int index);
    // The same without the check, for the screen that has the sketch open (its picture is ahead
    // of the stored one until the next save).
    SketchHistory& Get(int index);
    // Adds a step to sketch `index`'s history (dropping its redo steps), then applies the caps.
    // An empty step is ignored. Returns false when the step was not kept (larger than a cap).
    bool Record(int index, PaperStep step);
    // Records the clearing of sketch `index`'s stored colouring to white, before the caller
    // replaces it. Nothing is recorded when the colouring is already white or absent.
    void RecordClear(int index);
    // Empties the history in memory and sets its file aside, with a log line saying why.
    void Discard(int index, const std::string& why);
    // Forgets sketch `index`'s history in memory (its file is the caller's), for a picture of
    // one's own that was removed: a later picture under the same number starts afresh.
    void Forget(int index);

    // Store hook, called by G_SaveCtr.SavePaper before writing the sketch's file: the history now
    // ends in the colouring in G_Data. The write itself is WritePair's; a history that fails to
    // be written stays dirty, so the next save writes it again.
    void Stamp(int index);

    // The name a history waits under while its colouring is written: HistoryFileName + ".new".
    static constexpr const char* kNextSuffix = ".new";
    [[nodiscard]] std::string PathOf(int index) const;
    // Writes a colouring with its history: `history` (when given) to path + kNextSuffix, then
    // writeColouring(), then the history to `path`. Throws what writeColouring throws. A history
    // that cannot be written is left out, so the colouring is still stored, and the reason goes to
    // `historyError` (the caller keeps the history dirty). Uses no state: the writer thread calls
    // it too.
    static void WritePair(const std::string& path, const std::vector<uint8_t>* history,
                          const std::function<void()>& writeColouring, std::string& historyError);
    // For a writer of the pair: a copy of sketch `index`'s history to encode and write, counted as
    // written from now on (WriteFailed puts that back). Nothing when none is loaded.
    std::optional<SketchHistory> TakeForWrite(int index);
    void WriteFailed(int index);
    // The pair was written: the history now ends in the colouring of hash `picture`.
    void Stored(int index, uint64_t picture);

    [[nodiscard]] bool IsLoaded(int index) const;
    // Loaded and changed since it was last written or read.
    [[nodiscard]] bool IsDirty(int index) const { return IsLoaded(index) && arrHistory[size_t(index)]->bDirty; }
    [[nodiscard]] size_t MemoryBytes() const;
    // Lines logged for files set aside since the start (tests read them).
    [[nodiscard]] int SetAsideCount() const { return nSetAside; }

private:
    friend class cb::Singleton<HistoryCtr>;
    HistoryCtr() = default;
    void Load(int index);
    // Puts the history that waited under kNextSuffix in its place when it, and not the one under
    // the history's own name, ends in the stored colouring (a write cut short).
    void Recover(int index, uint64_t picture);
    void SetAside(int index, const std::string& why);
    void ApplyCaps(int index);

    std::array<std::optional<SketchHistory>, size_t(G_Def::MAX::SKETCH + G_Def::MAX::IMPORT)> arrHistory;
    uint64_t nSerial = 0;
    int nSetAside = 0;
};
