#pragma once
// A replay as a file: the colouring played from its undo history (SketchReplay) with its line
// art on top, as an animated PNG at half the paper's size, 10 frames a second: the oldest picture
// held half a second, the steps in 9 s, the stored colouring held 2 s, then again from the start.
// Each frame holds only the rectangle that changed since the one before.
//
// ReplayMovieJob makes it in short steps (the history walked back a budget at a time, then one
// frame of the movie a step: only the changed rectangle is composed with the line art, shrunk and
// encoded), so the app keeps drawing, shows how far it is and can drop it part-way; the file is
// the same bytes however the steps are spread.
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/Apng.h"
#include "render/Texture.h"

class SketchHistory;
class SketchReplay;

class ReplayMovie {
public:
    static constexpr int kFps = 10;
    static constexpr int kHoldStartMs = 500;
    static constexpr int kPlayMs = 9000;
    static constexpr int kHoldEndMs = 2000;
    static constexpr int kPlayFrames = kPlayMs * kFps / 1000;

    // The frame size: half the paper's (806 x 521).
    static int Width();
    static int Height();

    // The file of the replay of `colouring` (the stored colouring, paper-sized) under `lineArt`,
    // made at once.
    static std::vector<uint8_t> Make(const cb::Texture& colouring, const cb::Texture& lineArt,
                                     const SketchHistory& history);
};

class ReplayMovieJob {
public:
    // Copies what it needs: the colouring, the line art and the history's applied steps.
    ReplayMovieJob(const cb::Texture& colouring, const cb::Texture& lineArt, const SketchHistory& history);
    ~ReplayMovieJob();
    ReplayMovieJob(const ReplayMovieJob&) = delete;
    ReplayMovieJob& operator=(const ReplayMovieJob&) = delete;

    // Does the next step; false once the file is made.
    bool Step();
    bool Finished() const { return eStep == Phase::Done; }
    float Progress() const;  // 0..1
    // The file, once finished.
    std::vector<uint8_t> Take();

private:
    enum class Phase { WalkBack, FirstFrame, Frames, Assemble, Done };
    // Composes and shrinks the movie frame inside the paper rectangle `changed`; returns the
    // frame's rectangle that differs from the last frame added (top row first), empty for none.
    cb::IntRect drawFrame(cb::IntRect changed);

    Phase eStep = Phase::WalkBack;
    std::unique_ptr<SketchReplay> scReplay;
    cb::Texture txLine, txShown, txComposed, txFrame, txPrevious;
    cb::apng::Writer movie;
    int nFrame = 0;  // movie frames of the steps done (1..kPlayFrames)
    std::vector<uint8_t> arrFile;
};
