#pragma once
// Draws a sprite stretched over the object's rectangle, tinted by its colour. A filled image shows
// only `fillAmount` of itself (progress bars).
#include "engine/Graphic.h"
#include "render/Sprite.h"

namespace cb {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Resizes the rectangle to the sprite's pixel size.
    void setNativeSize();
    void emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const override;

private:
    SpritePtr sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
};

}  // namespace cb
