#include "scene/AppScene.h"

#include "scene/CheckScene.h"

namespace scene {

void buildAppScene(cb::Engine& engine, int, const AppOptions&) { buildCheckScene(engine); }

}  // namespace scene
