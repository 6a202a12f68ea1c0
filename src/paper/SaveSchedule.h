#pragma once
// When the open colouring is written while the play screen is in use, counted on the engine's
// clock (the milliseconds of each frame, G_Data.nElipsedTime), so a test drives it frame by frame.
//
// - A change waits for kRestMs of rest (no further change) and is then due: a stroke lifted, a
//   fill, a clear, an undo or a redo is written about a second after the hand stops.
// - While changes keep coming (one long stroke), the first of them is due kLongestMs after it
//   was made, so a continuous stroke is written every few seconds.
// - Nothing is due while nothing changed; a stroke that changed no pixel is no step and leaves
//   nothing due once it ends.
//
// Two kinds of change: Touched() for a stroke under way (the tools wrote pixels that may or may
// not differ; the step is still open), Stepped() for a finished step that changed the picture.
// SetEnabled(false) turns autosave off for the whole app (the browser page's "?autosave=off"):
// changes then leave nothing due, and the colouring is written only where the screens save it
// themselves (home, leaving the play screen, the page hidden).
#include <cstdint>

#include "base/AppState.h"

class SaveSchedule {
public:
    static constexpr int64_t kRestMs = 1000;
    static constexpr int64_t kLongestMs = 3000;

    // On by default; when off, Touched() and Stepped() do nothing.
    static void SetEnabled(bool on) { Switch().bEnabled = on; }
    static bool Enabled() { return Switch().bEnabled; }

    // The tools wrote into the paper: an open step may hold a change.
    void Touched();
    // A step that changed the picture ended (or was undone or redone).
    void Stepped();
    // Adds one frame's milliseconds; true when a save is due now. The caller ends an open step,
    // writes when Dirty(), then calls Saved().
    bool Tick(int64_t ms);
    // What was due was handed to the writer (or there was nothing to write after all).
    void Saved();
    // Forgets everything, for a newly opened paper.
    void Reset() { *this = SaveSchedule{}; }

    // Something may wait to be written: the caller keeps frames coming so the clock counts.
    [[nodiscard]] bool Waiting() const { return bOpen || bDirty; }
    // A finished step has not been handed to the writer yet.
    [[nodiscard]] bool Dirty() const { return bDirty; }
    // A step is open (a stroke under way since the last save or step).
    [[nodiscard]] bool Open() const { return bOpen; }

private:
    void Begin();
    // Kept by the owner of the process's state: on again in a new one.
    struct OnOff {
        bool bEnabled = true;
    };
    static OnOff& Switch() { return cb::AppState::current().get<OnOff>(); }
    bool bOpen = false;
    bool bDirty = false;
    int64_t nQuietMs = 0;    // since the last change
    int64_t nWaitingMs = 0;  // since the first change not yet written
};
