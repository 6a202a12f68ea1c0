#pragma once
// Position, rotation, scale and layout rectangle of a scene object.
//
// localPosition is relative to the parent's pivot; world coordinates are units with the origin at
// the centre of the screen and y up. The layout rectangle has a size and a pivot (0..1 inside the
// rectangle); anchors set apart on an axis stretch the size with the parent's rectangle.
#include "base/Math.h"

namespace cb {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    [[nodiscard]] SceneObject& object() const { return owner_; }
    [[nodiscard]] Transform* parent() const;

    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    // Degrees; only the z angle turns a 2D picture.
    [[nodiscard]] Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e) { localEuler_ = e; }

    [[nodiscard]] Vec3 position() const;  // world
    void setPosition(Vec3 world);
    [[nodiscard]] Vec3 lossyScale() const;

    // Layout rectangle.
    [[nodiscard]] Vec2 sizeDelta() const { return size_; }
    void setSizeDelta(Vec2 s) { size_ = s; }
    [[nodiscard]] Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { pivot_ = p; }
    [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
    [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    // Stretch to fill the parent's rectangle.
    void setStretch() {
        setAnchors({0, 0}, {1, 1});
        size_ = {0, 0};
    }
    // The actual size of the rectangle, anchors applied.
    [[nodiscard]] Vec2 rectSize() const;
    // The rectangle in local coordinates (relative to the pivot).
    [[nodiscard]] Rect localRect() const;
    // Position relative to the anchor point in the parent's rectangle.
    [[nodiscard]] Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    [[nodiscard]] Affine localMatrix() const;
    [[nodiscard]] Affine worldMatrix() const;
    // World positions of the rectangle's corners: bottom-left, bottom-right, top-right, top-left.
    void worldCorners(Vec2 out[4]) const;
    [[nodiscard]] Vec2 worldRectCenter() const;
    // World point -> local point (relative to the pivot), and back.
    [[nodiscard]] Vec2 inverseTransformPoint(Vec2 world) const { return worldMatrix().inverse().apply(world); }
    [[nodiscard]] Vec2 transformPoint(Vec2 local) const { return worldMatrix().apply(local); }

private:
    SceneObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    Vec3 localEuler_{};
    Vec2 size_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
};

}  // namespace cb
