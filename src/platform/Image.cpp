#include "platform/Image.h"

#include "platform/SceneObject.h"

namespace cb {

void Image::setNativeSize() {
    if (!sprite_) return;
    object().transform().setSizeDelta({float(sprite_->rect.w), float(sprite_->rect.h)});
}

}  // namespace cb
