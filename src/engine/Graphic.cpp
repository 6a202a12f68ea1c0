#include "engine/Graphic.h"

#include "engine/SceneObject.h"

namespace cb {

bool Graphic::hitTest(Vec2 world) const {
    const Transform& t = object().transform();
    Affine inv = t.worldMatrix().inverse();
    Vec2 local = inv.apply(world);
    Rect r = t.localRect();
    return local.x >= r.x && local.x <= r.x + r.w && local.y >= r.y && local.y <= r.y + r.h;
}

DrawCommand Graphic::rectCommand() const {
    DrawCommand cmd;
    cmd.object = &object();
    cmd.color = drawColor();
    cmd.material = material_.get();
    object().transform().worldCorners(cmd.corners);
    return cmd;
}

void Graphic::emitDraws(const DrawContext&, std::vector<DrawCommand>& out) const {
    DrawCommand cmd = rectCommand();
    if (cmd.color.a > 0) out.push_back(cmd);
}

}  // namespace cb
