#pragma once
// The app's one scene, built from code: every screen, its layout and its bindings.
#include "engine/Engine.h"

namespace scene {

struct AppOptions {
    int sketch = 0;  // open this sketch (1..12) straight away; 0: start on the title
};

// Installs the desktop's simulated outside services (the two advert networks, game services with
// nobody signed in) where none is installed yet; a host or a test that installed its own keeps
// it. buildAppScene calls it first.
void installSimulatedServices();

void buildAppScene(cb::Engine& engine, int sceneIndex, const AppOptions& options);

}  // namespace scene
