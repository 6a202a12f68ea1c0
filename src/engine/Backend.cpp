#include "engine/Backend.h"

namespace cb {

Vec2 Backend::measureText(const std::string&, int pixelSize, const std::string& text, int wrapWidth, int) {
    // Without a font rasteriser: count code points at about half an em each.
    int glyphs = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++glyphs;
    float w = glyphs * pixelSize * 0.55f;
    float lines = 1;
    if (wrapWidth > 0 && w > wrapWidth) {
        lines = float(int(w / wrapWidth) + 1);
        w = float(wrapWidth);
    }
    return {w, lines * pixelSize * 1.2f};
}

}  // namespace cb
