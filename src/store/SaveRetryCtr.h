#pragma once
// Sits on the scene's root: when the app goes to the background or quits, the writes handed to
// the colouring's writer are finished first (home does not wait for its own), then whatever
// memory holds and no file has stored yet (a save that failed, see G_SaveCtr) is written once more. Failures
// go to the log; the screens already told the user when the save first failed.
#include "engine/Component.h"

class SaveRetryCtr : public cb::Component {
public:
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    void storePending();
};
