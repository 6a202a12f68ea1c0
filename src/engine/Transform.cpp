#include "engine/Transform.h"

#include "engine/SceneObject.h"

namespace cb {

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Affine Transform::localMatrix() const {
    return Affine::trs(localPosition_.xy(), localEuler_.z * kDeg2Rad, {localScale_.x, localScale_.y});
}

Affine Transform::worldMatrix() const {
    Affine m = localMatrix();
    for (Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Vec2 xy = worldMatrix().apply({0, 0});
    float z = localPosition_.z;
    for (Transform* p = parent(); p; p = p->parent()) z += p->localPosition_.z;
    return {xy.x, xy.y, z};
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    if (!p) {
        localPosition_ = world;
        return;
    }
    Vec2 local = p->worldMatrix().inverse().apply(world.xy());
    float parentZ = p->position().z;
    localPosition_ = {local.x, local.y, world.z - parentZ};
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
        s.z *= p->localScale_.z;
    }
    return s;
}

Vec2 Transform::rectSize() const {
    Vec2 s = size_;
    Transform* p = parent();
    if (p) {
        Vec2 ps = p->rectSize();
        s.x += ps.x * (anchorMax_.x - anchorMin_.x);
        s.y += ps.y * (anchorMax_.y - anchorMin_.y);
    }
    return s;
}

Rect Transform::localRect() const {
    Vec2 s = rectSize();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

namespace {
// The anchor reference point of `t` in its parent's local coordinates.
Vec2 anchorReference(const Transform& t) {
    Transform* p = t.parent();
    if (!p) return {0, 0};
    Rect pr = p->localRect();
    Vec2 a{t.anchorMin().x + (t.anchorMax().x - t.anchorMin().x) * t.pivot().x,
           t.anchorMin().y + (t.anchorMax().y - t.anchorMin().y) * t.pivot().y};
    return {pr.x + pr.w * a.x, pr.y + pr.h * a.y};
}
}  // namespace

Vec2 Transform::anchoredPosition() const { return localPosition_.xy() - anchorReference(*this); }

void Transform::setAnchoredPosition(Vec2 p) {
    Vec2 ref = anchorReference(*this);
    localPosition_.x = p.x + ref.x;
    localPosition_.y = p.y + ref.y;
}

void Transform::worldCorners(Vec2 out[4]) const {
    Affine m = worldMatrix();
    Rect r = localRect();
    out[0] = m.apply({r.x, r.y});
    out[1] = m.apply({r.x + r.w, r.y});
    out[2] = m.apply({r.x + r.w, r.y + r.h});
    out[3] = m.apply({r.x, r.y + r.h});
}

Vec2 Transform::worldRectCenter() const { return worldMatrix().apply(localRect().center()); }

}  // namespace cb
