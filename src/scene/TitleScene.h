#pragma once
// The title screen ("Title"): background, lettering and the start button ("StartButton").
#include "engine/SceneObject.h"

class TitleCtr;

namespace scene {

TitleCtr& buildTitleScene(cb::SceneObject& canvas);

}  // namespace scene
