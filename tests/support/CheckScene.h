#pragma once
// A small scene the engine tests run: it shows the engine at work: a picture, a Korean and English text, and a button
// that plays a click and counts presses.
#include "platform/Engine.h"

namespace scene {
void buildCheckScene(cb::Engine& engine);
}
