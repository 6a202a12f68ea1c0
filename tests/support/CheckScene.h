#pragma once
// A small scene for the engine tests: a picture, a Korean and English text, and a button that
// plays a click and counts presses.
#include "engine/Engine.h"

namespace scene {
void buildCheckScene(cb::Engine& engine);
}
