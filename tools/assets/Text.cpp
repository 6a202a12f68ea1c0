#include "Text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace assetgen {

namespace {

// The FreeType face and its library belong to the cairo face once it is made: cairo keeps faces
// and their glyph caches after the last reference goes (and finds a face again by its FreeType
// pointer), so the face may only be freed when cairo lets the cairo face go.
struct FaceOwner {
    FT_Library library;
    FT_Face face;
};
// cairo tells user data apart by the address of the key, not its content, so this must stay one
// static object.
const cairo_user_data_key_t kFaceOwnerKey{};

// The face goes before its library: FT_Done_FreeType also destroys the faces still open in it, so
// the other order would free the face twice.
void releaseFace(void* p) {
    auto* owner = static_cast<FaceOwner*>(p);
    FT_Done_Face(owner->face);
    FT_Done_FreeType(owner->library);
    delete owner;
}

}  // namespace

Font::Font(const std::string& file) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        throw std::runtime_error("cannot open font " + file);
    }
    cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    auto* owner = new FaceOwner{lib, face};
    // From success on, cairo calls releaseFace itself. On failure nothing was attached, so the
    // branch drops the cairo face first and then frees the FreeType pair by hand.
    if (cairo_font_face_set_user_data(cairoFace_, &kFaceOwnerKey, owner, releaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace_);
        releaseFace(owner);
        throw std::runtime_error("cannot use font " + file);
    }
}

// Gives up this object's reference only; a context that still has the font set keeps the face
// alive.
Font::~Font() { cairo_font_face_destroy(cairoFace_); }

void Font::use(cairo_t* cr, double size) const {
    cairo_set_font_face(cr, cairoFace_);
    cairo_set_font_size(cr, size);
}

double Font::width(cairo_t* cr, double size, const std::string& text) const {
    use(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance, unlike the ink width, counts spaces at the ends of the text.
    return e.x_advance;
}

// Reads the length of a UTF-8 character from its lead byte: 0xEA, which starts many Hangul
// syllables, shifted right by 4 is 14, so 3 bytes.
static size_t utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    return 4;
}

std::vector<std::string> Font::wrap(cairo_t* cr, double size, const std::string& text, double maxWidth) const {
    std::vector<std::string> lines;
    std::vector<std::string> words;
    std::string cur;
    for (char ch : text) {
        if (ch == ' ') {
            // The check swallows leading, trailing and repeated spaces, so wrapped lines hold
            // single spaces between words.
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    std::string line;
    for (const auto& w : words) {
        std::string tryLine = line.empty() ? w : line + " " + w;
        if (width(cr, size, tryLine) <= maxWidth) {
            line = tryLine;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        if (width(cr, size, w) <= maxWidth) {
            line = w;
            continue;
        }
        // The word is too wide even for a line of its own, so it is filled in character by
        // character. Its last piece stays in line, and the next word may still join it.
        for (size_t i = 0; i < w.size();) {
            const size_t n = utf8Len(static_cast<unsigned char>(w[i]));
            std::string next = line + w.substr(i, n);
            // Without the empty check, a single character wider than maxWidth would push an empty
            // line first; so it gets a line to itself, over the limit.
            if (!line.empty() && width(cr, size, next) > maxWidth) {
                lines.push_back(line);
                line = w.substr(i, n);
            } else {
                line = next;
            }
            i += n;
        }
    }
    // Text that is empty or all spaces gives no lines at all.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void drawText(cairo_t* cr, const Font& font, double size, const std::string& text, double x, double y, Align align) {
    font.use(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    double sx = x;
    if (align == Align::Center) sx = x - e.x_advance / 2;
    if (align == Align::Right) sx = x - e.x_advance;
    cairo_move_to(cr, sx, y);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

void drawOutlinedText(cairo_t* cr, const Font& font, double size, const std::string& text, double cx, double cy,
                      double outline, double fr, double fg, double fb, double orr, double og, double ob) {
    font.use(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    const double x = cx - e.x_advance / 2, y = cy - (e.y_bearing + e.height / 2);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outline * 2);
    cairo_set_source_rgb(cr, orr, og, ob);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, fr, fg, fb);
    cairo_fill(cr);
}

}  // namespace assetgen
