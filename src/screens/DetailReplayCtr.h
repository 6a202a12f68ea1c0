#pragma once
// The detail view's "watch again": plays the chosen sketch's colouring again in the view's
// picture, from the oldest state its undo history reaches to the stored colouring (SketchReplay),
// in about ten seconds whatever the number of steps, with the music playing and no click. A tap
// anywhere stops it; either way the view ends showing the stored colouring.
#include <memory>

#include "engine/Component.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"
#include "screens/SketchReplay.h"

class Page_Select_Ctr;
class ReplayMovieJob;
class SketchHistory;

// What the scene builder hands the detail view's replay, all of it required.
struct DetailReplayLinks {
    Page_Select_Ctr* scSelect = nullptr;
    // Shown while a replay runs: takes the tap that stops it, over the whole view.
    cb::SceneObject* goStopVeil = nullptr;
    // The "watch again" button, hidden while a replay runs.
    cb::SceneObject* goReplayButton = nullptr;
    cb::SceneObject* goSaveReplayButton = nullptr;
    // Shown while the replay is being saved: a progress bar over the whole view, whose tap stops it.
    cb::SceneObject* goSaveProgress = nullptr;
    cb::Image* imgSaveProgressFill = nullptr;  // filled 0..1
};

class DetailReplayCtr : public cb::Component, public DetailReplayLinks {
public:
    // Seconds: the oldest picture held still, the steps, the stored colouring held still.
    static constexpr double kHoldStart = 0.5;
    static constexpr double kPlay = 9.0;
    static constexpr double kHoldEnd = 0.8;

    using Links = DetailReplayLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a view that was never wired).
    void Wire(const Links& links);

    // The saving's share of a frame: its steps run until this much time has gone (at least one
    // step a frame; 0 for one step a frame, as tests do).
    double fSaveFrameBudgetMs = 10.0;

    DetailReplayCtr();
    ~DetailReplayCtr() override;

    void OnClick_Replay();
    // Saves the replay as an animated PNG through the picture's export path: made in steps over
    // the frames (ReplayMovieJob) under a progress bar, then written at once, atomically.
    void OnClick_SaveReplay();
    // A tap on the progress bar: drops the saving; nothing is written.
    void OnClick_CancelSave();
    void OnClick_Stop();
    bool Playing() const { return replay != nullptr; }
    bool Saving() const { return saving != nullptr; }
    // The replay being shown (tests look at it), or null.
    const SketchReplay* Current() const { return replay.get(); }

    void onCreate() override;
    void update() override;
    void onDisable() override;

private:
    void finish();
    // The steps a replay of the chosen sketch would play; null with the balloon saying so when
    // there are none.
    const SketchHistory* stepsToPlay();
    void show(cb::IntRect changed);
    void saveSteps();
    void endSaving();

    std::unique_ptr<SketchReplay> replay;
    std::unique_ptr<ReplayMovieJob> saving;
    int nSavingNumber = 0;  // the sketch being saved (1..)
    double fElapsed = 0;
    bool bMusicWasOff = true;
};
