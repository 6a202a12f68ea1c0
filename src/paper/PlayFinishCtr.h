#pragma once
// The finish: when a step leaves no spot white (the spot finder's own rule, PlaySpotFinder::
// AllColoured), confetti rains over the paper for kShowMs with the finish sound, and the finder's
// words say so. Once per sketch: the sketch is marked finished in the store (FinishMarks) and
// does not celebrate again, reopened or not, until a clear takes the mark off.
//
// The check runs when a step of the paper ends (PlayMgr's step hook: a stroke released, a fill, an
// undo or a redo), never per frame; it stops at the first white spot it meets.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "ui/Image.h"
#include "base/Math.h"

class PlayMgr;
class PlaySpotFinder;

// What the scene builder hands the finish, all of it required.
struct PlayFinishLinks {
    PlayMgr* scPlayMgr = nullptr;
    PlaySpotFinder* scSpotFinder = nullptr;  // its words join the celebration
};

class PlayFinishCtr : public cb::Component, public PlayFinishLinks {
public:
    static constexpr int64_t kShowMs = 2000;  // the confetti's time
    static constexpr int kPieces = 48;

    using Links = PlayFinishLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a finish that was never wired).
    void Wire(const Links& links);

    std::vector<cb::Image*> listConfetti;  // children of the confetti's layer, over the paper
    cb::Rect rtArea{};                     // where the confetti falls, in the layer's units

    // After a step: celebrates when the open sketch has just been finished and has not been
    // celebrated since its last clear. True when it did.
    bool CheckFinish();
    // The open sketch was cleared: the next finish celebrates again.
    void OnCleared();

    bool IsShowing() const { return m_lShowTime >= 0; }
    int nCelebrations = 0;  // since the start (tests and the script's checks read it)

    void onCreate() override;
    void onDisable() override;
    void update() override;

private:
    void Hide();
    void Place(float t);

    struct Piece {
        cb::Vec2 from;  // start, above the area
        float fall;     // units per second
        float sway, swayHz, phase;
        float spin;   // degrees per second
        float delay;  // seconds before it starts
    };
    std::vector<Piece> listPiece;
    int64_t m_lShowTime = -1;  // ms since it began; -1 when hidden
};
