#pragma once
// A UTF-8 text drawn with a font resource inside the object's rectangle.
#include <string>
#include <string_view>

#include "platform/Graphic.h"

namespace cb {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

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

private:
    std::string text_;
    std::string font_ = "fonts/NanumGothic";
    float fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wrap_ = true;
};

// The text as a renderer lays it out: a CR LF pair (as Windows-made texts carry) or a lone CR is one
// line break, LF.
std::string withPlainLineBreaks(std::string_view text);

}  // namespace cb
