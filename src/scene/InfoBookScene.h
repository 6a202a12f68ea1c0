#pragma once
// The info book ("InfoBook", the selection screen's goSelect_Info): the page ("InfoPage"), the
// page points under "InfoPoints" (each named "Point"), "InfoPrev", "InfoNext" and "InfoHome".
#include "engine/SceneObject.h"

class InfoPageCtr;

namespace scene {

// Builds the book under `parent`, inactive; its home button goes back to `selectRoot`.
InfoPageCtr& buildInfoBook(cb::SceneObject& parent, cb::SceneObject& selectRoot);

}  // namespace scene
