#pragma once
// Draws a texture (all of it, or the part in uvRect) over the object's rectangle, as one command
// or as pieces of it.
#include <vector>

#include "engine/Graphic.h"
#include "render/Texture.h"

namespace cb {

class RawImage : public Graphic {
public:
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    Rect uvRect() const { return uv_; }
    void setUvRect(Rect r) { uv_ = r; }
    // The parts of the texture to draw, in texels (row 0 at the bottom), each a command of its own
    // over its share of the rectangle; none: all of uvRect as one. A change of colour then
    // repaints the pieces alone, not the whole rectangle. They must not overlap.
    void setPieces(std::vector<IntRect> texels) { pieces_ = std::move(texels); }
    const std::vector<IntRect>& pieces() const { return pieces_; }
    void emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const override;

private:
    TexturePtr texture_;
    Rect uv_{0, 0, 1, 1};
    std::vector<IntRect> pieces_;
};

}  // namespace cb
