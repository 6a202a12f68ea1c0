#pragma once
// A replay as a file: the colouring played from its undo history (Sketch_Replay) with its line
// art on top, as an animated PNG at half the paper's size, 10 frames a second: the oldest picture
// held half a second, the steps in 9 s, the stored colouring held 2 s, then again from the start.
// Each frame holds only the rectangle that changed since the one before.
#include <cstdint>
#include <vector>

#include "platform/Texture.h"

class Sketch_History;

class ReplayMovie {
public:
    static constexpr int kFps = 10;
    static constexpr int kHoldStartMs = 500;
    static constexpr int kPlayMs = 9000;
    static constexpr int kHoldEndMs = 2000;

    // The frame size: half the paper's (806 x 521).
    static int Width();
    static int Height();

    // The file of the replay of `colouring` (the stored colouring, paper-sized) under `lineArt`.
    static std::vector<uint8_t> Make(const cb::Texture& colouring, const cb::Texture& lineArt,
                                     const Sketch_History& history);
};
