#pragma once
// Which colourings have had their finish celebrated: a small text file of its own in the store
// folder (kFileName, one sketch number a line), so that a finished sketch opened again does not
// celebrate again and its thumbnail keeps the mark until the sketch is cleared. Builds that do not
// know the file never read it; the sketch files are untouched by it.
//
// The file is replaced atomically (store/AtomicFile.h). Reading skips lines that are not a sketch
// number; a file that cannot be read counts as no marks. A failed write is logged and the marks
// hold in memory, written again with the next change.
#include <set>
#include <string>

#include "base/Singleton.h"

class FinishMarks {
public:
    static constexpr const char* kFileName = "Finished.txt";

    static FinishMarks& Instance() { return cb::Singleton<FinishMarks>::instance(); }
    // Tests: forgets the marks in memory (the file stays), as at a new start.
    static void ResetForTest() { cb::Singleton<FinishMarks>::reset(); }

    // Sketch numbers: the book's 1..12 and one's own pictures after them.
    bool Has(int nNumber);
    // Marks sketch `nNumber` finished. False when it already was (nothing is written).
    bool Mark(int nNumber);
    // Takes the mark off (a clear, a removed picture). False when there was none.
    bool Forget(int nNumber);

    // Writes that failed since the start (tests read it).
    [[nodiscard]] int WriteFailures() const { return nWriteFailures; }

private:
    friend class cb::Singleton<FinishMarks>;
    FinishMarks() = default;
    // Reads the file the first time, and again when the store folder has changed.
    void load();
    void write();

    std::string sFolder;  // the store folder the marks were read from; empty before
    bool bLoaded = false;
    std::set<int> setNumbers;
    int nWriteFailures = 0;
};
