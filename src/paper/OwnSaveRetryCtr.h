#pragma once
// Sits on the scene's root beside SaveRetryCtr: when the app goes to the background or quits, a
// colouring of one's own whose write failed (kept in memory, SketchLibrary::Colouring) is written
// once more. Failures go to the log; the screens told the user when the save first failed.
#include "engine/Component.h"

class OwnSaveRetryCtr : public cb::Component {
public:
    void onDisable() override;
    void onApplicationPause(bool paused) override;
};
