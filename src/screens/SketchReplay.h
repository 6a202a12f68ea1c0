#pragma once
// A colouring played again from its undo history: from the oldest picture the history reaches
// (white paper when it holds every step) to the stored colouring, one step after another.
//
// The history keeps each step as the difference of a rectangle, not the path of the hand, so a
// step is shown flowing in: its changed pixels appear in the order of a breadth-first walk over
// them from one end (the pixel farthest from the first one found), so a stroke runs along its
// length and a fill spreads through its area. The last picture is the stored colouring itself:
// the steps are exact exclusive-ors, undone and then redone.
//
// Work is bounded per call, in units of about a byte of pixels handled, so no frame carries a
// whole step however large: Prepare undoes the steps newest first (each one's difference decoded
// a slice at a time, then laid on the picture a band of rows at a time); PrepareAhead makes the
// steps to come ready (decoded, their changed pixels found and walked, their new colours taken),
// a few steps ahead of what is shown; SeekTo reveals what the time asks for and reports the
// rectangle it changed. A caller that keeps every frame short asks Ready(t) before SeekTo(t)
// (SeekTo itself does whatever preparation is still missing, at once).
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/Math.h"
#include "store/PaperStep.h"

namespace cb::png {
class StepDecoder;
}
class SketchHistory;

class SketchReplay {
public:
    // Work a call does by default, on one core of the benchmark's machine: Prepare's about 5 ms
    // (nothing else happens in its frames), PrepareAhead's about 2 ms (beside what is revealed).
    static constexpr size_t kWalkBackWork = size_t(4) << 20;
    static constexpr size_t kFrameWork = size_t(3) << 20;
    // Steps made ready ahead hold at most this many changed pixels (8 bytes each), beyond the next.
    static constexpr size_t kAheadPixels = size_t(3) << 20;

    // `final` is the stored colouring, `width` x `height`, bottom row first. The applied steps of
    // `history` are copied (the redo steps are not part of the colouring).
    SketchReplay(std::vector<cb::Rgba8> final, int width, int height, const SketchHistory& history);
    ~SketchReplay();
    SketchReplay(const SketchReplay&) = delete;
    SketchReplay& operator=(const SketchReplay&) = delete;

    // Undoes steps, newest first, for about `budget` units of work; true once the oldest picture
    // is reached. A step that does not apply ends the walk there: the replay starts after it.
    bool Prepare(size_t budget = kWalkBackWork);
    [[nodiscard]] bool Prepared() const { return bPrepared; }

    // Steps played (after Prepare): those from the oldest picture on.
    [[nodiscard]] size_t StepCount() const { return listStep.size() - nFirst; }
    // Whether the oldest picture is white paper: the history reaches back to the start.
    [[nodiscard]] bool FromWhite() const { return bFromWhite; }

    // Makes the steps to come ready for about `budget` units of work (after Prepare); true once
    // every step is.
    bool PrepareAhead(size_t budget = kFrameWork);
    // Whether SeekTo(t) would find every step it shows ready.
    [[nodiscard]] bool Ready(double t) const;

    // Shows the picture at `t` from 0 (the oldest picture) to 1 (the stored colouring); steps
    // share the time equally. Moves forward only (an earlier `t` changes nothing). Returns the
    // rectangle of pixels changed since the last call (empty when none).
    cb::IntRect SeekTo(double t);
    [[nodiscard]] bool Finished() const { return bPrepared && nCurrent >= listStep.size(); }

    [[nodiscard]] const cb::Rgba8* Shown() const { return shown.data(); }
    [[nodiscard]] int Width() const { return nWidth; }
    [[nodiscard]] int Height() const { return nHeight; }
    // The stored colouring, as it was given.
    [[nodiscard]] const std::vector<cb::Rgba8>& Final() const { return finalPicture; }

private:
    // A step made ready: its changed pixels (indexes into the picture) in reveal order, and the
    // colour each takes.
    struct Ready_Step {
        std::vector<uint32_t> order;
        std::vector<cb::Rgba8> colour;
    };
    enum class Ahead { Decode, Mark, Walk, Colours };
    [[nodiscard]] size_t targetStep(double t) const;
    cb::IntRect reveal(size_t upTo);
    bool walkSome(size_t& units);

    int nWidth = 0, nHeight = 0;
    std::vector<cb::Rgba8> finalPicture;
    std::vector<PaperStep> listStep;  // the applied steps, oldest first
    size_t nFirst = 0;                // the first step played
    size_t nUndo = 0;                 // Prepare: steps not yet undone are [nFirst.., nUndo)
    bool bPrepared = false;
    bool bFromWhite = false;
    std::vector<cb::Rgba8> shown;  // what the replay shows

    // Prepare's step being undone: its decoder, then the rows laid so far.
    std::unique_ptr<cb::png::StepDecoder> scUndo;
    int nUndoRows = 0;

    // PrepareAhead: the picture after every step made ready, the step being made ready and its work.
    std::vector<cb::Rgba8> ahead;
    size_t nAhead = 0;  // the step being made ready (listStep.size() once all are)
    Ahead eAhead = Ahead::Decode;
    std::unique_ptr<cb::png::StepDecoder> scAhead;
    std::vector<uint8_t> mark;  // over its rectangle, bottom row first: 1 changed, 2 walked
    int nMarkRows = 0;
    Ready_Step building;
    size_t nChanged = 0, nScan = 0, nHead = 0, nBase = 0, nColoured = 0;
    bool bInWalk = false, bSecondWalk = false;
    std::deque<Ready_Step> listReady;  // steps made ready, from nCurrent on
    size_t nReadyPixels = 0;

    size_t nCurrent = 0;  // the step being revealed (listReady.front()), listStep.size() when none
    size_t nRevealed = 0;
};
