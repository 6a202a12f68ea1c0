#include "ui/RawImage.h"

namespace cb {

void RawImage::emitDraws(const DrawContext&, std::vector<DrawCommand>& out) const {
    DrawCommand cmd = rectCommand();
    if (cmd.color.a <= 0) return;
    cmd.texture = texture_.get();
    cmd.uv = uv_;
    const Texture* t = texture_.get();
    if (pieces_.empty() || !t || t->width() <= 0 || t->height() <= 0 || uv_.w == 0 || uv_.h == 0) {
        out.push_back(cmd);
        return;
    }
    // Texel rectangle -> its share of uvRect -> the corners there; neighbouring pieces share the
    // very same edge.
    const Vec2 c0 = cmd.corners[0], across = cmd.corners[1] - c0, up = cmd.corners[3] - c0;
    for (const IntRect& r : pieces_) {
        const float u0 = float(r.x) / float(t->width()), u1 = float(r.x + r.w) / float(t->width());
        const float v0 = float(r.y) / float(t->height()), v1 = float(r.y + r.h) / float(t->height());
        const float s0 = (u0 - uv_.x) / uv_.w, s1 = (u1 - uv_.x) / uv_.w;
        const float q0 = (v0 - uv_.y) / uv_.h, q1 = (v1 - uv_.y) / uv_.h;
        DrawCommand piece = cmd;
        piece.corners[0] = c0 + across * s0 + up * q0;
        piece.corners[1] = c0 + across * s1 + up * q0;
        piece.corners[2] = c0 + across * s1 + up * q1;
        piece.corners[3] = c0 + across * s0 + up * q1;
        piece.uv = {u0, v0, u1 - u0, v1 - v0};
        out.push_back(piece);
    }
}

}  // namespace cb
