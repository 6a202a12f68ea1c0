#pragma once
// The words a screen reader says on every screen, in the device language: a name for each button
// whose picture shows no words of its own (by the button's object name), a name for each screen and
// popup, and the message balloon's texts (platform/Accessible.h).
#include <string>

#include "engine/SceneObject.h"

namespace scene {

// The name of a button by its object's name ("PlayUndo", "Lock3"); empty for a name not in the
// table (the button's own texts are said then).
std::string buttonName(const std::string& objectName);

// Installs the table as the labeller and names the screens and popups under `canvas`.
void nameScreens(cb::SceneObject& canvas);

}  // namespace scene
