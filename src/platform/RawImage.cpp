/*
 * Emits one textured rectangle, or nothing when the colour's alpha is zero or less.
 */
#include "platform/RawImage.h"

namespace cb {

void RawImage::emitDraws(const DrawContext&, std::vector<DrawCommand>& out) const {
    DrawCommand cmd = rectCommand();
    if (cmd.color.a <= 0) return;
    cmd.texture = texture_.get();
    cmd.uv = uv_;
    out.push_back(cmd);
}

}  // namespace cb
