#pragma once
// One undoable change of a colouring: the rectangle of paper pixels it changed and, compressed,
// the exclusive-or of the pixels before and after it. Applying the difference to the picture
// after the change gives the picture before it and the other way round, so one picture serves
// both undo and redo, and the pixels a step did not change are zero and cost next to nothing.
//
// The difference is kept as a PNG of the rectangle (top row first, as in the files), made and
// read with the engine's own PNG codec.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Math.h"

class PaperStep {
public:
    cb::IntRect rt;            // paper pixels, row 0 at the bottom
    std::vector<uint8_t> png;  // the difference of the rectangle's pixels
    uint64_t nSerial = 0;      // order of recording over every sketch (oldest first)

    // The step between two pictures of the same size, both bottom row first with `stride` pixels
    // from one row to the next, looked at only inside `area` (cut to the picture). The rectangle
    // is narrowed to the pixels that differ; when none differ the step is empty (no step).
    static PaperStep Diff(const cb::Rgba8* before, const cb::Rgba8* after, int width, int height, int stride,
                          cb::IntRect area);

    [[nodiscard]] bool empty() const { return rt.empty() || png.empty(); }

    // Bytes this step holds in memory.
    [[nodiscard]] size_t Bytes() const { return png.size() + sizeof(PaperStep); }

    // Turns the picture's pixels inside the rectangle into those on the step's other side (undo
    // on the picture after it, redo on the picture before it), in each of `pictures` (all of
    // `width` x `height`, bottom row first, `width` pixels per row). Returns false with a reason,
    // leaving every picture untouched, when the step does not decode or does not fit.
    bool Apply(const std::vector<cb::Rgba8*>& pictures, int width, int height, std::string* error = nullptr) const;

    // Checks what a file read: the rectangle lies on a width x height picture and the PNG header
    // says the rectangle's size.
    [[nodiscard]] bool Fits(int width, int height) const;
};
