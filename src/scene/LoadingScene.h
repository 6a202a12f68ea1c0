#pragma once
// Scene data of the loading screen: a background picture, a progress bar and the loader.
#include "engine/SceneObject.h"

class Load_SketchPaper;
class PlayMgr;

namespace scene {

struct LoadingScreen {
    cb::SceneObject* root = nullptr;     // "LoadingScreen"; built inactive
    Load_SketchPaper* loader = nullptr;  // on root
};

// Builds the loading screen under `canvas` (inactive), handing its result to `playMgr`.
// Start a load with: root->setActive(true); loader->Init_Paper(number).
LoadingScreen buildLoadingScreen(cb::SceneObject& canvas, PlayMgr* playMgr);

}  // namespace scene
