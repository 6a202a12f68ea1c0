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
// Work is bounded per call: Prepare undoes the steps a pixel budget at a time; SeekTo reveals
// what the time asks for and reports the rectangle it changed.
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "store/Paper_Step.h"

class Sketch_History;

class Sketch_Replay {
public:
    // `final` is the stored colouring, `width` x `height`, bottom row first. The applied steps of
    // `history` are copied (the redo steps are not part of the colouring).
    Sketch_Replay(std::vector<cb::Rgba8> final, int width, int height, const Sketch_History& history);

    // Undoes steps, newest first, until about `pixelBudget` pixels of rectangles were worked;
    // true once the oldest picture is reached. A step that does not apply ends the walk there:
    // the replay starts after it.
    bool Prepare(size_t pixelBudget = size_t(1) << 20);
    bool Prepared() const { return bPrepared; }

    // Steps played (after Prepare): those from the oldest picture on.
    size_t StepCount() const { return listStep.size() - nFirst; }
    // Whether the oldest picture is white paper: the history reaches back to the start.
    bool FromWhite() const { return bFromWhite; }

    // Shows the picture at `t` from 0 (the oldest picture) to 1 (the stored colouring); steps
    // share the time equally. Moves forward only (an earlier `t` changes nothing). Returns the
    // rectangle of pixels changed since the last call (empty when none).
    cb::IntRect SeekTo(double t);
    bool Finished() const { return nCurrent >= listStep.size() && nRevealed >= order.size(); }

    const cb::Rgba8* Shown() const { return shown.data(); }
    int Width() const { return nWidth; }
    int Height() const { return nHeight; }
    // The stored colouring, as it was given.
    const std::vector<cb::Rgba8>& Final() const { return finalPicture; }

private:
    void beginStep(size_t index);
    cb::IntRect reveal(size_t upTo);

    int nWidth = 0, nHeight = 0;
    std::vector<cb::Rgba8> finalPicture;
    std::vector<Paper_Step> listStep;  // the applied steps, oldest first
    size_t nFirst = 0;                 // the first step played
    size_t nUndo = 0;                  // Prepare: steps not yet undone are [nFirst.., nUndo)
    bool bPrepared = false;
    bool bFromWhite = false;

    std::vector<cb::Rgba8> shown;  // what the replay shows
    std::vector<cb::Rgba8> next;   // the picture after the current step
    size_t nCurrent = 0;           // the step being revealed (listStep.size() when none)
    std::vector<uint32_t> order;   // its changed pixels (indexes into the picture) in reveal order
    size_t nRevealed = 0;
};
