#pragma once
// The detail view's "watch again": plays the chosen sketch's colouring again in the view's
// picture, from the oldest state its undo history reaches to the stored colouring (Sketch_Replay),
// in about ten seconds whatever the number of steps, with the music playing and no click. A tap
// anywhere stops it; either way the view ends showing the stored colouring.
#include <memory>

#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "screens/Sketch_Replay.h"

class Page_Select_Ctr;
class Sketch_History;

class Detail_ReplayCtr : public cb::Component {
public:
    // Seconds: the oldest picture held still, the steps, the stored colouring held still.
    static constexpr double kHoldStart = 0.5;
    static constexpr double kPlay = 9.0;
    static constexpr double kHoldEnd = 0.8;

    // --- scene references -------------------------------------------------------------------
    Page_Select_Ctr* scSelect = nullptr;
    // Shown while a replay runs: takes the tap that stops it, over the whole view.
    cb::SceneObject* goStopVeil = nullptr;
    // The "watch again" button, hidden while a replay runs.
    cb::SceneObject* goReplayButton = nullptr;
    cb::SceneObject* goSaveReplayButton = nullptr;

    void OnClick_Replay();
    // Saves the replay as an animated PNG through the picture's export path (ReplayMovie).
    void OnClick_SaveReplay();
    void OnClick_Stop();
    bool Playing() const { return replay != nullptr; }
    // The replay being shown (tests look at it), or null.
    const Sketch_Replay* Current() const { return replay.get(); }

    void update() override;
    void onDisable() override;

private:
    void finish();
    // The steps a replay of the chosen sketch would play; null with the balloon saying so when
    // there are none.
    const Sketch_History* stepsToPlay();
    void show(cb::IntRect changed);

    std::unique_ptr<Sketch_Replay> replay;
    double fElapsed = 0;
    bool bMusicWasOff = true;
};
