#pragma once
// Text on pictures, drawn with a TrueType file loaded through FreeType (Hangul included).
// Each Font owns its own FreeType library, so threads never share one.
#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

class Font {
public:
    explicit Font(const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void use(cairo_t* cr, double size) const;
    double width(cairo_t* cr, double size, const std::string& text) const;
    // Splits text into lines no wider than maxWidth (at spaces; a word longer than a line is
    // broken between characters).
    std::vector<std::string> wrap(cairo_t* cr, double size, const std::string& text, double maxWidth) const;

private:
    cairo_font_face_t* cairoFace_ = nullptr;  // owns the FreeType face and its library
};

enum class Align { Left, Center, Right };

// Draws one line with its baseline at y.
void drawText(cairo_t* cr, const Font& font, double size, const std::string& text, double x, double y, Align align);
// Draws one line centred on (cx, cy) with a coloured outline (sticker-style lettering).
void drawOutlinedText(cairo_t* cr, const Font& font, double size, const std::string& text, double cx, double cy,
                      double outline, double fr, double fg, double fb, double orr, double og, double ob);

}  // namespace assetgen
