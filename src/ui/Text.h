#pragma once
// A UTF-8 text drawn with a font resource inside the object's rectangle.
#include <string>
#include <string_view>

#include "engine/Graphic.h"
#include "render/DrawCommand.h"
#include "render/TextCache.h"

namespace cb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { raycastTarget_ = false; }

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    // Font resource path without extension, e.g. "fonts/NanumGothic".
    const std::string& font() const { return font_; }
    void setFont(std::string f) { font_ = std::move(f); }
    // Height of a line in world units.
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { fontSize_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    // Wrap at the rectangle's width, or let long lines run past it.
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { wrap_ = w; }
    // One command over the box the set text covers (its size measured by the backend at the pixel
    // size the camera gives the font, and kept until the text or that size changes).
    void emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const override;
    // What the last layout set the text with, for the backend that draws its command: the font
    // file, and the lines' alignment as a column (0 left, 1 centred, 2 right).
    const std::string& layoutFontFile() const { return measured_.file; }
    int layoutColumn() const { return int(alignment_) % 3; }

private:
    struct Measured {
        std::string file, text;
        int pixelSize = -1, wrap = -1, column = -1;
        Vec2 size;
    };
    mutable Measured measured_;
    std::string text_;
    std::string font_ = "fonts/NanumGothic";
    float fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wrap_ = true;
};

// The text as a renderer lays it out: a CR LF pair (as Windows-made texts carry) or a lone CR is one
// line break, LF.
std::string withPlainLineBreaks(std::string_view text);

// What a renderer's text cache keeps a text draw command's picture by.
inline TextKey textKeyOf(const DrawCommand& c) {
    const Text& t = *c.text;
    return {t.layoutFontFile(), c.textPixelSize, c.textWrap, t.layoutColumn(), t.text()};
}

}  // namespace cb
