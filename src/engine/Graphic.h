#pragma once
// Base of the UI widgets that draw: image, raw image, text. Each turns itself into draw commands
// through one virtual, emitDraws; the engine walks the live widgets in window order.
#include <vector>

#include "engine/Component.h"
#include "render/DrawCommand.h"
#include "render/Material.h"
#include "base/Math.h"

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
    Color drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }
    // Whether a screen point (world units) falls on this widget's rectangle.
    bool hitTest(Vec2 world) const;
    // Appends what this widget shows (nothing when it is invisible), in world coordinates. The
    // base draws the rectangle in the widget's colour.
    void emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const override;

protected:
    // A command over the object's rectangle in the widget's draw colour.
    DrawCommand rectCommand() const;

    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    MaterialPtr material_;
};

}  // namespace cb
