#include "ui/Image.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace cb {

void Image::setNativeSize() {
    if (!sprite_) return;
    object().transform().setSizeDelta({float(sprite_->rect.w), float(sprite_->rect.h)});
}

void Image::emitDraws(const DrawContext&, std::vector<DrawCommand>& out) const {
    DrawCommand cmd = rectCommand();
    if (cmd.color.a <= 0) return;
    if (sprite_ && sprite_->texture) {
        const Texture& t = *sprite_->texture;
        cmd.texture = &t;
        float tw = float(std::max(1, t.width())), th = float(std::max(1, t.height()));
        const IntRect& r = sprite_->rect;
        cmd.uv = {r.x / tw, r.y / th, r.w / tw, r.h / th};
    }
    if (type_ == Type::Filled && fillAmount_ < 1.0f) {
        const float f = fillAmount_;
        if (f <= 0) return;
        if (fillMethod_ == FillMethod::Horizontal) {
            cmd.corners[1] = cmd.corners[0] + (cmd.corners[1] - cmd.corners[0]) * f;
            cmd.corners[2] = cmd.corners[3] + (cmd.corners[2] - cmd.corners[3]) * f;
            cmd.uv.w *= f;
        } else {
            cmd.corners[3] = cmd.corners[0] + (cmd.corners[3] - cmd.corners[0]) * f;
            cmd.corners[2] = cmd.corners[1] + (cmd.corners[2] - cmd.corners[1]) * f;
            cmd.uv.h *= f;
        }
    }
    out.push_back(cmd);
}

}  // namespace cb
