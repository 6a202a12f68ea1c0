#include "ui/TopInsetFit.h"

#include "render/Camera.h"
#include "ui/ScreenInsets.h"
#include "engine/SceneObject.h"

namespace cb {

void TopInsetFit::apply() {
    const float top = ScreenInsets::top();
    if (top == applied_) return;
    applied_ = top;
    const float s = (Camera::kWorldHeight - top) / Camera::kWorldHeight;
    object().transform().setLocalScale({s, s, 1});
    object().transform().setLocalPosition({0, -top * 0.5f, 0});
}

}  // namespace cb
