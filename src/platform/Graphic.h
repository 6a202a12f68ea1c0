#pragma once
// Base of the UI widgets that draw: image, raw image, text.
#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Math.h"

namespace cb {

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    // Takes part in hit-testing: the topmost such widget under the pointer receives the press.
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }
    const MaterialPtr& material() const { return material_; }
    void setMaterial(MaterialPtr m) { material_ = std::move(m); }
    // A multiplier a button applies for its pressed or disabled look.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    Color drawColor() const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
    }
    // Whether a screen point (world units) falls on this widget's rectangle.
    bool hitTest(Vec2 world) const;

protected:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    MaterialPtr material_;
};

}  // namespace cb
