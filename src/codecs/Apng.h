#pragma once
// Animated PNG (APNG) writing: frames of RGBA8 pixels, each a rectangle of the picture laid over
// what the frame before left (no disposal, the rectangle's pixels replace the picture's), kept
// in memory as compressed data until Finish writes the whole file. The first frame is the whole
// picture and is also the file's default image, which viewers without animation show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Math.h"

namespace cb::apng {

class Writer {
public:
    Writer(int width, int height) : width_(width), height_(height) {}

    // Adds a frame: the rectangle `area` (x, y from the top-left) of a width x height picture
    // whose top row is at `topRow`, `stride` bytes from one row to the next (negative: bottom-up
    // memory), shown for `delayMs` milliseconds. The first frame must cover the whole picture.
    void AddFrame(const uint8_t* topRow, std::ptrdiff_t stride, IntRect area, int delayMs);
    // Lengthens the last frame (a frame that would change nothing).
    void Extend(int delayMs);
    [[nodiscard]] size_t FrameCount() const { return frames_.size(); }

    // The file; `plays` 0 loops forever.
    [[nodiscard]] std::vector<uint8_t> Finish(int plays = 0) const;

private:
    struct Frame {
        IntRect area;
        int delayMs = 0;
        std::vector<uint8_t> zdata;  // the frame's zlib stream, as a PNG's IDAT chunks hold it
    };
    int width_, height_;
    std::vector<Frame> frames_;
};

}  // namespace cb::apng
