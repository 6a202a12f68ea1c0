#pragma once
// Draws a texture (all of it, or the part in uvRect) over the object's rectangle.
#include "platform/Graphic.h"
#include "platform/Texture.h"

namespace cb {

class RawImage : public Graphic {
public:
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    Rect uvRect() const { return uv_; }
    void setUvRect(Rect r) { uv_ = r; }
    void emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const override;

private:
    TexturePtr texture_;
    Rect uv_{0, 0, 1, 1};
};

}  // namespace cb
