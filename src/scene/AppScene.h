#pragma once
// The app's one scene, built from code: every screen, its layout and its bindings.
#include "platform/Engine.h"

namespace scene {

struct AppOptions {
    int sketch = 0;  // open this sketch (1..12) straight away; 0: start on the title
};

void buildAppScene(cb::Engine& engine, int sceneIndex, const AppOptions& options);

}  // namespace scene
