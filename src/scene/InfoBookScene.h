#pragma once
// The info book ("InfoBook", the selection screen's goSelect_Info): the page ("InfoPage"), the
// page points under "InfoPoints" (each named "Point"), "InfoPrev", "InfoNext" and "InfoHome".
#include "platform/SceneObject.h"

class InfoPageCtr;

namespace scene {

// Builds the book under `parent`, inactive; goSelect_Root is set by the caller.
InfoPageCtr& buildInfoBook(cb::SceneObject& parent);

}  // namespace scene
