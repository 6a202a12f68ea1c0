// Play screen art: background, menu bar, popup boxes, clear boxes (both languages), the bin
// captions, and the speech-bubble pieces with the font they use.
#include <algorithm>
#include <cmath>

#include "Draw.h"
#include "Generator.h"
#include "Text.h"

namespace assetgen {

namespace {

void box(const Context& ctx, const std::string& path, int w, int h, Rgb rim) {
    Surface s(w, h);
    panel(s.cr(), 20, 16, w - 40, h - 40, 44, ui::paper, rim);
    ctx.out.png(path, s.surface());
}

// A question box (the clear box, the remove box): the question in the panel's upper half, the yes
// and no buttons go in its lower half.
void questionBox(const Context& ctx, const std::string& path, const std::string& text) {
    Font bold(ctx.fontBold);
    Surface s(900, 520);
    cairo_t* cr = s.cr();
    panel(cr, 20, 16, 860, 480, 44, ui::paper, ui::coral);
    setColor(cr, ui::ink);
    auto lines = bold.wrap(cr, 60, text, 700);
    double y = 200 - (lines.size() - 1) * 38;
    for (const auto& l : lines) {
        drawText(cr, bold, 60, l, 450, y, Align::Center);
        y += 76;
    }
    ctx.out.png(path, s.surface());
}

// A caption sized by its ink, not its font size: Hangul and Latin letters of one font size differ a
// lot in height, so both captions are drawn with the same ink height (that of "Clear" at 44 px),
// and never wider than the picture allows.
void caption(const Context& ctx, const std::string& path, const std::string& text) {
    Font bold(ctx.fontBold);
    Surface s(220, 70);
    const double inkHeight = 34, maxWidth = 196;
    bold.use(s.cr(), 44);
    cairo_text_extents_t e;
    cairo_text_extents(s.cr(), text.c_str(), &e);
    double size = 44;
    if (e.height > 0 && e.width > 0) size = std::min(44 * inkHeight / e.height, 44 * maxWidth / e.width);
    drawOutlinedText(s.cr(), bold, size, text, 110, 35, 6, ui::ink.r, ui::ink.g, ui::ink.b, 1, 1, 1);
    ctx.out.png(path, s.surface());
}

// Vertical bubble: 600 wide; the bottom piece carries the tail at its left end, top and middle
// pieces are 100 high so they stack without gaps.
void bubbles(const Context& ctx) {
    const double w = 600, r = 50, line = 6;
    auto body = [&](cairo_t* cr) {
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, line);
        setColor(cr, ui::ink);
        cairo_stroke(cr);
    };
    {
        Surface s(600, 100);  // top: rounded cap, open at the bottom
        cairo_t* cr = s.cr();
        cairo_move_to(cr, 3, 100);
        cairo_line_to(cr, 3, r + 3);
        cairo_arc(cr, r + 3, r + 3, r, M_PI, 1.5 * M_PI);
        cairo_line_to(cr, w - r - 3, 3);
        cairo_arc(cr, w - r - 3, r + 3, r, 1.5 * M_PI, 2 * M_PI);
        cairo_line_to(cr, w - 3, 100);
        body(cr);
        ctx.out.png("1_main/msg_bubble_0001", s.surface());
    }
    {
        Surface s(600, 100);
        cairo_t* cr = s.cr();
        cairo_rectangle(cr, 3, 0, w - 6, 100);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
        cairo_set_line_width(cr, line);
        setColor(cr, ui::ink);
        cairo_move_to(cr, 3, 0);
        cairo_line_to(cr, 3, 100);
        cairo_move_to(cr, w - 3, 0);
        cairo_line_to(cr, w - 3, 100);
        cairo_stroke(cr);
        ctx.out.png("1_main/msg_bubble_0002", s.surface());
    }
    {
        Surface s(600, 130);  // bottom with the tail
        cairo_t* cr = s.cr();
        cairo_move_to(cr, 3, 0);
        cairo_line_to(cr, 3, 80 - r);
        cairo_arc_negative(cr, r + 3, 80 - r, r, M_PI, 0.5 * M_PI);
        cairo_line_to(cr, 60, 80);
        cairo_line_to(cr, 20, 126);
        cairo_line_to(cr, 130, 80);
        cairo_line_to(cr, w - r - 3, 80);
        cairo_arc_negative(cr, w - r - 3, 80 - r, r, 0.5 * M_PI, 0);
        cairo_line_to(cr, w - 3, 0);
        body(cr);
        ctx.out.png("1_main/msg_bubble_0003", s.surface());
    }
    // Horizontal bubble: 120 high; the centre and right pieces are 40 wide.
    const double h = 120;
    {
        Surface s(90, 150);  // left end with a tail below
        cairo_t* cr = s.cr();
        cairo_move_to(cr, 90, 3);
        cairo_line_to(cr, 60, 3);
        cairo_arc_negative(cr, 60, 60, 57, 1.5 * M_PI, 0.5 * M_PI);
        cairo_line_to(cr, 30, h - 3 + 30);
        cairo_line_to(cr, 70, h - 3);
        cairo_line_to(cr, 90, h - 3);
        body(cr);
        ctx.out.png("1_main/floor/speech/0001", s.surface());
    }
    {
        Surface s(40, 150);
        cairo_t* cr = s.cr();
        cairo_rectangle(cr, 0, 3, 40, h - 6);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
        cairo_set_line_width(cr, line);
        setColor(cr, ui::ink);
        cairo_move_to(cr, 0, 3);
        cairo_line_to(cr, 40, 3);
        cairo_move_to(cr, 0, h - 3);
        cairo_line_to(cr, 40, h - 3);
        cairo_stroke(cr);
        ctx.out.png("1_main/floor/speech/0002", s.surface());
    }
    {
        Surface s(40, 150);
        cairo_t* cr = s.cr();
        cairo_move_to(cr, 0, 3);
        cairo_curve_to(cr, 50, 3, 50, h - 3, 0, h - 3);
        body(cr);
        ctx.out.png("1_main/floor/speech/0003", s.surface());
    }
}

}  // namespace

void addPopupJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"play-bg", [&ctx] {
                        Surface s(1920, 1080);
                        cairo_t* cr = s.cr();
                        cairo_rectangle(cr, 0, 0, 1920, 1080);
                        setColor(cr, Rgb::hex(0xF6E3C8));
                        cairo_fill(cr);
                        for (int y = 0; y < 1080; y += 36) {
                            cairo_rectangle(cr, 0, y, 1920, 18);
                            setColor(cr, Rgb::hex(0xEFD6B4), 0.5);
                            cairo_fill(cr);
                        }
                        ctx.out.png("play/bg", s.surface());
                    }});
    jobs.push_back({"menu-boxes", [&ctx] {
                        box(ctx, "menu/panel", 294, 1076, ui::sun);
                        box(ctx, "menu/popup/box_tools", 1180, 300, ui::sky);
                        {
                            // The glow behind the current tool: a white disk whose edge fades over its outer
                            // 14 pixels (the scene tints it), smooth at any scale.
                            Surface s(200, 200);
                            cairo_pattern_t* g = cairo_pattern_create_radial(100, 100, 84, 100, 100, 99);
                            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
                            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
                            cairo_arc(s.cr(), 100, 100, 99, 0, 2 * M_PI);
                            cairo_set_source(s.cr(), g);
                            cairo_fill(s.cr());
                            cairo_pattern_destroy(g);
                            ctx.out.png("menu/popup/tool_mark", s.surface());
                        }
                        box(ctx, "menu/popup/box_pattern", 820, 820, ui::lilac);
                        box(ctx, "menu/popup/box_zoom", 640, 280, ui::sky);
                        Surface s(1080, 1080);
                        circleShadow(s.cr(), 540, 536, 520, 12, 0.35, 6);
                        cairo_arc(s.cr(), 540, 536, 520, 0, 2 * M_PI);
                        setColor(s.cr(), ui::paper);
                        cairo_fill(s.cr());
                        ctx.out.png("menu/popup/box_palette", s.surface());
                    }});
    jobs.push_back({"clear-boxes", [&ctx] {
                        questionBox(ctx, "menu/popup/box_clear_en", "Clear this whole picture?");
                        questionBox(ctx, "menu/popup/box_clear_kr", "그림을 모두 지울까요?");
                        caption(ctx, "menu/bin/txt_bin_en", "Clear");
                        caption(ctx, "menu/bin/txt_bin_kr", "지우기");
                        // A picture of one's own: the remove button's caption and its question.
                        questionBox(ctx, "menu/popup/box_remove_en", "Remove this picture from the book?");
                        questionBox(ctx, "menu/popup/box_remove_kr", "이 그림을 책에서 뺄까요?");
                        caption(ctx, "menu/bin/txt_remove_en", "Remove");
                        caption(ctx, "menu/bin/txt_remove_kr", "빼기");
                    }});
}

void addBubbleJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"bubbles", [&ctx] { bubbles(ctx); }});
}

void addFontJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"fonts", [&ctx] {
                        ctx.out.copy(ctx.fontBold, "Font/ADOBEGOTHICSTD-BOLD.ttf");
                        ctx.out.copy(ctx.fontRound, "fonts/NanumSquareRoundB.ttf");
                    }});
}

}  // namespace assetgen
