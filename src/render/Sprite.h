#pragma once
// A sprite: a rectangle of a texture, drawn by image widgets.
#include <memory>
#include <string>

#include "base/Math.h"
#include "render/Texture.h"

namespace cb {

struct Sprite {
    TexturePtr texture;
    IntRect rect;  // in texture pixels, row 0 at the bottom
    std::string name;

    static std::shared_ptr<Sprite> fromTexture(TexturePtr tex, const std::string& name = {}) {
        auto s = std::make_shared<Sprite>();
        s->rect = {0, 0, tex ? tex->width() : 0, tex ? tex->height() : 0};
        s->name = name.empty() && tex ? tex->name() : name;
        s->texture = std::move(tex);
        return s;
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace cb
