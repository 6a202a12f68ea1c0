#pragma once
// The undo history of one sketch: its steps, oldest first, and how many of them are applied to
// the picture (the rest can be redone). It ends in one picture, named by the hash of that
// picture's stored PNG bytes, so a history is only ever applied to the picture it belongs to.
//
// File form ("Sketch003.undo" beside "Sketch003.df"), all integers little-endian:
//   "CBUNDO01"                         8 bytes
//   u64 picture hash                   PictureHash of the stored PNG bytes it ends in
//   u32 step count, u32 applied count  applied <= count
//   per step: i32 x, y, w, h (paper pixels, row 0 at the bottom), u32 n, n bytes of PNG
//   u64 check                          Hash64 of every byte before it
#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "store/PaperStep.h"

class SketchHistory {
public:
    std::deque<PaperStep> listStep;  // oldest first
    size_t nApplied = 0;             // steps [0, nApplied) are on the picture
    uint64_t nPictureHash = 0;       // the stored picture the history ends in
    bool bDirty = false;             // changed since it was last written or read

    [[nodiscard]] bool CanUndo() const { return nApplied > 0; }
    [[nodiscard]] bool CanRedo() const { return nApplied < listStep.size(); }

    // Adds a step on top of the applied ones; the steps that could be redone are dropped.
    void Push(PaperStep step);
    // The step to undo (then counted as not applied), or null.
    const PaperStep* Undo();
    // The step to redo (then counted as applied), or null.
    const PaperStep* Redo();
    // Puts back the count an Undo or Redo changed, when applying its step failed.
    void Revert(bool wasUndo) {
        CB_ASSERT(wasUndo ? nApplied < listStep.size() : nApplied > 0, "no step to put back");
        wasUndo ? ++nApplied : --nApplied;
    }
    // Forgets the step Undo just returned, as if it had never been made (no redo of it).
    void ForgetUndone();
    void Clear();

    // Drops the oldest step that can go without breaking the chain: the oldest applied step, or
    // when none is applied the newest step to redo. False when empty.
    bool DropOldest();
    // The serial of the step DropOldest would drop (UINT64_MAX when empty).
    [[nodiscard]] uint64_t OldestSerial() const;

    // Bytes held in memory.
    [[nodiscard]] size_t Bytes() const;

    // The file form. Decode throws std::runtime_error naming what is wrong; `maxBytes` caps the
    // file, `width` x `height` is the paper every step must fit.
    [[nodiscard]] std::vector<uint8_t> Encode() const;
    [[nodiscard]] static SketchHistory Decode(std::span<const uint8_t> bytes, int width, int height, size_t maxBytes);

    // A 64-bit hash of bytes (FNV-1a over 8-byte words, the tail and the length).
    static uint64_t Hash64(std::span<const uint8_t> bytes);
};
