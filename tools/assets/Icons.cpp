// Tool icons "menu/tool/<tool>/NN" (crayon, marker, brush and paint in each of the 38 colours,
// pattern 01..16, eraser 01), the round button icons "ui/btn_*", and the browser build's
// home-screen icons "web/icon-192", "web/icon-512" and "web/icon-maskable-512", and the desktop's
// menu icons "desktop/colorbook-{48,64,128,256,512}" with the scalable "desktop/colorbook.svg".
#include <cairo-svg.h>

#include <cmath>
#include <stdexcept>
#include <vector>
#include <functional>

#include "Draw.h"
#include "Generator.h"
#include "Palette.h"
#include "Patterns.h"

namespace assetgen {

namespace {

// Side of a tool icon. The tool drawings use fixed coordinates in this square, with (80, 80) as
// its centre, so changing it alone would leave them off centre.
constexpr int kIcon = 160;

Rgb toRgb(const Rgb8& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

// Strokes the current path in ink and uses it up. A shape is therefore filled first with
// cairo_fill_preserve, which keeps the path for this call.
void outline(cairo_t* cr, double w = 6) {
    cairo_set_line_width(cr, w);
    setColor(cr, ui::ink);
    cairo_stroke(cr);
}

// Every tool lies at 45 degrees, tip at the lower left.
void crayon(cairo_t* cr, Rgb c) {
    // The origin moves to the icon's centre and the axes turn, so the tool can be drawn lying
    // flat. Local -x then points to the lower left: the tip at x = -70 lands near (30, 130).
    cairo_translate(cr, 80, 80);
    cairo_rotate(cr, -M_PI / 4);
    roundedRect(cr, -30, -22, 95, 44, 10);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr);
    // The tip is left open at its base. Filling closes it by itself, while the stroke draws no
    // line across x = -30.
    cairo_move_to(cr, -30, -18);
    cairo_line_to(cr, -70, -6);
    cairo_line_to(cr, -70, 6);
    cairo_line_to(cr, -30, 18);
    setColor(cr, c.darker(0.1));
    cairo_fill_preserve(cr);
    outline(cr);
    // The paper band goes on last, over the body, in the crayon's colour mixed 55% towards white.
    cairo_rectangle(cr, 0, -22, 30, 44);
    setColor(cr, c.lighter(0.55));
    cairo_fill_preserve(cr);
    outline(cr, 5);
}

// Only the cap and the tip take the colour; the barrel stays off-white. The cap reaches x = 74 and
// is slightly wider than the barrel, which ends at 70, so it hides that end.
void marker(cairo_t* cr, Rgb c) {
    cairo_translate(cr, 80, 80);
    cairo_rotate(cr, -M_PI / 4);
    roundedRect(cr, -25, -24, 95, 48, 14);
    setColor(cr, Rgb::hex(0xF4F1EC));
    cairo_fill_preserve(cr);
    outline(cr);
    roundedRect(cr, 30, -26, 44, 52, 12);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr);
    cairo_move_to(cr, -25, -14);
    cairo_line_to(cr, -62, -6);
    cairo_line_to(cr, -62, 6);
    cairo_line_to(cr, -25, 14);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr);
}

void brush(cairo_t* cr, Rgb c) {
    cairo_translate(cr, 80, 80);
    cairo_rotate(cr, -M_PI / 4);
    // Handle, metal collar and bristles are painted in this order, so each covers the end of the
    // one before: the collar spans x = -18 to 4 and hides the handle's start at 0.
    roundedRect(cr, 0, -10, 72, 20, 10);
    setColor(cr, ui::wood);
    cairo_fill_preserve(cr);
    outline(cr);
    cairo_rectangle(cr, -18, -14, 22, 28);
    setColor(cr, Rgb::hex(0xC9CED6));
    cairo_fill_preserve(cr);
    outline(cr, 5);
    // Two curves mirrored about y = 0 meet in a point at x = -72.
    cairo_move_to(cr, -18, -16);
    cairo_curve_to(cr, -45, -20, -66, -8, -72, 0);
    cairo_curve_to(cr, -66, 8, -45, 20, -18, 16);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr);
}

void paint(cairo_t* cr, Rgb c) {
    // A bucket pouring a drop; its handle's arc stays inside the picture.
    cairo_translate(cr, 0, 10);
    cairo_move_to(cr, 46, 48);
    cairo_line_to(cr, 120, 48);
    cairo_line_to(cr, 110, 130);
    cairo_line_to(cr, 56, 130);
    cairo_close_path(cr);
    setColor(cr, Rgb::hex(0xE9EEF3));
    cairo_fill_preserve(cr);
    outline(cr);
    cairo_save(cr);
    // The paint's surface is a circle squashed to 35% of its height. Its centre y is divided by
    // 0.35 so that it lands back on 48, the bucket's upper edge, and its radius of 37 spans that
    // edge from 46 to 120. The scale is undone before the stroke, which would otherwise be thinner
    // at the top and bottom.
    cairo_scale(cr, 1, 0.35);
    cairo_arc(cr, 83, 48 / 0.35, 37, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, 5);
    cairo_new_sub_path(cr);
    // The arc's top is at 40 - 44 = -4, which the shift of 10 brings to 6; half the line's width
    // still leaves 3.5 to the icon's edge.
    cairo_arc(cr, 83, 40, 44, M_PI, 2 * M_PI);
    outline(cr, 5);
    // The drop starts at its point and returns there, its two curves mirrored about x = 30.
    cairo_move_to(cr, 30, 70);
    cairo_curve_to(cr, 14, 96, 18, 118, 30, 118);
    cairo_curve_to(cr, 42, 118, 46, 96, 30, 70);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, 5);
}

void eraser(cairo_t* cr) {
    cairo_translate(cr, 80, 80);
    cairo_rotate(cr, -M_PI / 4);
    roundedRect(cr, -60, -28, 120, 56, 12);
    setColor(cr, Rgb::hex(0xFFB3C6));
    cairo_fill_preserve(cr);
    outline(cr);
    // The blue half has square corners and covers the rounded right end of the pink body, so only
    // the left end stays round.
    cairo_rectangle(cr, 0, -28, 60, 56);
    setColor(cr, Rgb::hex(0x7FB8F0));
    cairo_fill_preserve(cr);
    outline(cr, 5);
}

void roller(cairo_t* cr, int pattern) {
    // The outer save holds the clip, the inner one the shift to the roller's corner. The clip must
    // be gone before the outline is stroked, or the outer half of that line would be cut off.
    cairo_save(cr);
    roundedRect(cr, 22, 26, 116, 54, 14);
    cairo_clip_preserve(cr);
    cairo_save(cr);
    cairo_translate(cr, 22, 26);
    drawPattern(cr, pattern, 116, 54, 0.45);
    cairo_restore(cr);
    cairo_restore(cr);
    roundedRect(cr, 22, 26, 116, 54, 14);
    outline(cr);
    // The wire leaves the roller's right end at half its height, 26 + 27 = 53. It stops at y =
    // 112, just inside the grip that starts at 110, so the grip painted next hides its end.
    cairo_move_to(cr, 138, 53);
    cairo_line_to(cr, 148, 53);
    cairo_line_to(cr, 148, 96);
    cairo_line_to(cr, 80, 100);
    cairo_line_to(cr, 80, 112);
    outline(cr, 7);
    roundedRect(cr, 68, 110, 24, 42, 9);
    setColor(cr, ui::coral);
    cairo_fill_preserve(cr);
    outline(cr);
}

// Runs draw at once on a new surface and writes the result, so a callback may hold references to
// the caller's locals. The save and restore keep its shifts and turns from outliving it.
void icon(const Context& ctx, const std::string& path, const std::function<void(cairo_t*)>& draw) {
    Surface s(kIcon, kIcon);
    cairo_t* cr = s.cr();
    cairo_save(cr);
    draw(cr);
    cairo_restore(cr);
    ctx.out.png(path, s.surface());
}

// Round button with a white symbol.
void button(const Context& ctx, const std::string& name, Rgb c, const std::function<void(cairo_t*)>& glyph) {
    constexpr int size = 150;
    Surface s(size, size);
    cairo_t* cr = s.cr();
    roundButton(cr, size, c);
    cairo_save(cr);
    // Glyphs are drawn around (0, 0), which is the centre of the face: roundButton places it 3
    // above the middle, at (75, 72) here, with a radius of 65.
    cairo_translate(cr, size / 2.0, size / 2.0 - 3);
    // Starting values for a glyph, set inside the save; a glyph may change width or colour without
    // affecting anything drawn later.
    cairo_set_line_width(cr, 11);
    setColor(cr, {1, 1, 1});
    glyph(cr);
    cairo_restore(cr);
    ctx.out.png("ui/btn_" + name, s.surface());
}

// A four-pointed star of radius r about (x, y), as a path.
void sparkle(cairo_t* cr, double x, double y, double r) {
    // The control points lie close to the centre, which pulls each side inwards between two tips.
    // A smaller factor makes the rays thinner.
    const double w = r * 0.28;
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + w * 0.4, y - w, x + w, y - w * 0.4, x + r, y);
    cairo_curve_to(cr, x + w, y + w * 0.4, x + w * 0.4, y + w, x, y + r);
    cairo_curve_to(cr, x - w * 0.4, y + w, x - w, y + w * 0.4, x - r, y);
    cairo_curve_to(cr, x - w, y - w * 0.4, x - w * 0.4, y - w, x, y - r);
    cairo_close_path(cr);
}

// An open chevron, pointing right for dir = 1 and left for -1. It strokes its own path, unlike
// sparkle, which leaves that to the caller.
void arrow(cairo_t* cr, double dir) {
    cairo_move_to(cr, -12 * dir, -26);
    cairo_line_to(cr, 14 * dir, 0);
    cairo_line_to(cr, -12 * dir, 26);
    cairo_stroke(cr);
}

// The home-screen icon: three of the app's crayons fanned over a sheet of paper. A maskable icon
// fills its square and keeps the crayons inside the middle 80%, which a launcher's own shape
// (circle, squircle) never cuts.
void drawAppIcon(cairo_t* cr, int size, bool maskable) {
    const double u = size / 160.0;
    if (maskable) {
        cairo_rectangle(cr, 0, 0, size, size);
    } else {
        roundedRect(cr, 6 * u, 6 * u, 148 * u, 148 * u, 34 * u);
    }
    setColor(cr, ui::cream);
    cairo_fill_preserve(cr);
    if (!maskable) {
        cairo_set_line_width(cr, 5 * u);
        setColor(cr, ui::sun);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The crayons stand tip up, spread from a point low in the middle.
    const double art = maskable ? 0.6 : 0.74;
    const struct {
        Rgb colour;
        double turn;
    } fan[] = {{ui::sky, -0.5}, {ui::coral, 0.5}, {ui::sun, 0.0}};
    for (const auto& f : fan) {
        cairo_save(cr);
        cairo_translate(cr, size / 2.0, size / 2.0 + 62 * u * art);
        cairo_rotate(cr, f.turn);
        cairo_translate(cr, 0, -66 * u * art);
        cairo_scale(cr, u * art, u * art);
        cairo_rotate(cr, 3 * M_PI / 4);  // crayon() lays the tip at the lower left
        cairo_translate(cr, -80, -80);
        crayon(cr, f.colour);
        cairo_restore(cr);
    }
}

void appIcon(const Context& ctx, const std::string& path, int size, bool maskable) {
    Surface s(size, size);
    drawAppIcon(s.cr(), size, maskable);
    ctx.out.png(path, s.surface());
}

// The same picture as vector paths: the desktop's scalable icon.
void appIconSvg(const Context& ctx, const std::string& relative, int size) {
    std::vector<uint8_t> bytes;
    auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* svg = cairo_svg_surface_create_for_stream(sink, &bytes, size, size);
    cairo_svg_surface_restrict_to_version(svg, CAIRO_SVG_VERSION_1_1);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(svg);
    drawAppIcon(cr, size, false);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    const cairo_status_t status = cairo_surface_status(svg);
    cairo_surface_destroy(svg);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("svg icon: ") + cairo_status_to_string(status));
    ctx.out.file(relative, bytes);
}

}  // namespace

void addToolIconJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"web-icons", [&ctx] {
                        appIcon(ctx, "web/icon-192", 192, false);
                        appIcon(ctx, "web/icon-512", 512, false);
                        appIcon(ctx, "web/icon-maskable-512", 512, true);
                    }});
    // The desktop's menu icons (installed into the hicolor theme, not read by the app).
    jobs.push_back({"desktop-icons", [&ctx] {
                        for (int size : {48, 64, 128, 256, 512})
                            appIcon(ctx, "desktop/colorbook-" + std::to_string(size), size, false);
                        appIconSvg(ctx, "desktop/colorbook.svg", 160);
                    }});
    jobs.push_back({"icons-colour", [&ctx] {
                        for (int k = 1; k <= kColorCount; ++k) {
                            const Rgb c = toRgb(kPalette[size_t(k - 1)]);
                            icon(ctx, "menu/tool/crayon/" + twoDigits(k), [&](cairo_t* cr) { crayon(cr, c); });
                            icon(ctx, "menu/tool/marker/" + twoDigits(k), [&](cairo_t* cr) { marker(cr, c); });
                            icon(ctx, "menu/tool/brush/" + twoDigits(k), [&](cairo_t* cr) { brush(cr, c); });
                            icon(ctx, "menu/tool/paint/" + twoDigits(k), [&](cairo_t* cr) { paint(cr, c); });
                        }
                    }});
    jobs.push_back({"icons-pattern", [&ctx] {
                        for (int n = 1; n <= kPatternCount; ++n)
                            icon(ctx, "menu/tool/pattern/" + twoDigits(n), [&](cairo_t* cr) { roller(cr, n); });
                        icon(ctx, "menu/tool/eraser/01", eraser);
                    }});
}

void addButtonJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"finder-art", [&ctx] {
                        // The finder's celebration: a golden sparkle with a soft rim.
                        Surface s(72, 72);
                        sparkle(s.cr(), 36, 36, 34);
                        setColor(s.cr(), ui::sun);
                        cairo_fill_preserve(s.cr());
                        cairo_set_line_width(s.cr(), 3);
                        setColor(s.cr(), Rgb::hex(0xFFFFFF), 0.9);
                        cairo_stroke(s.cr());
                        ctx.out.png("ui/sparkle", s.surface());
                        // The backing of the finder's count.
                        Surface b(620, 120);
                        softShadow(b.cr(), 12, 10, 596, 94, 47, 7, 0.3, 4);
                        roundedRect(b.cr(), 12, 10, 596, 94, 47);
                        setColor(b.cr(), ui::paper);
                        cairo_fill_preserve(b.cr());
                        cairo_set_line_width(b.cr(), 6);
                        setColor(b.cr(), ui::mint);
                        cairo_stroke(b.cr());
                        ctx.out.png("ui/badge", b.surface());
                        // A piece of the finish's confetti: white, so the play screen tints each piece its own
                        // colour; a faint grey rim keeps it readable over white paper.
                        Surface c(28, 16);
                        roundedRect(c.cr(), 1, 1, 26, 14, 4);
                        setColor(c.cr(), Rgb::hex(0xFFFFFF));
                        cairo_fill_preserve(c.cr());
                        cairo_set_line_width(c.cr(), 1.5);
                        setColor(c.cr(), Rgb::hex(0x000000), 0.18);
                        cairo_stroke(c.cr());
                        ctx.out.png("ui/confetti", c.surface());
                        // The mark of a finished colouring on its thumbnail: a golden star on a white disc.
                        Surface m(96, 96);
                        softShadow(m.cr(), 6, 8, 84, 84, 42, 5, 0.3, 3);
                        cairo_arc(m.cr(), 48, 46, 42, 0, 2 * M_PI);
                        setColor(m.cr(), ui::paper);
                        cairo_fill_preserve(m.cr());
                        cairo_set_line_width(m.cr(), 5);
                        setColor(m.cr(), ui::sun);
                        cairo_stroke(m.cr());
                        for (int i = 0; i < 10; ++i) {
                            const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 13.0 : 31.0;
                            if (i == 0)
                                cairo_move_to(m.cr(), 48 + r * std::cos(a), 47 + r * std::sin(a));
                            else
                                cairo_line_to(m.cr(), 48 + r * std::cos(a), 47 + r * std::sin(a));
                        }
                        cairo_close_path(m.cr());
                        setColor(m.cr(), ui::sun);
                        cairo_fill_preserve(m.cr());
                        cairo_set_line_join(m.cr(), CAIRO_LINE_JOIN_ROUND);
                        cairo_set_line_width(m.cr(), 3);
                        setColor(m.cr(), Rgb::hex(0xE0A21C));
                        cairo_stroke(m.cr());
                        ctx.out.png("select/finished", m.surface());
                    }});
    jobs.push_back({"buttons", [&ctx] {
                        button(ctx, "home", ui::sky, [](cairo_t* cr) {
                            cairo_move_to(cr, -32, 2);
                            cairo_line_to(cr, 0, -28);
                            cairo_line_to(cr, 32, 2);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -22, -4);
                            cairo_line_to(cr, -22, 28);
                            cairo_line_to(cr, 22, 28);
                            cairo_line_to(cr, 22, -4);
                            cairo_stroke(cr);
                        });
                        button(ctx, "play", ui::mint, [](cairo_t* cr) {
                            cairo_move_to(cr, -16, -28);
                            cairo_line_to(cr, 28, 0);
                            cairo_line_to(cr, -16, 28);
                            cairo_close_path(cr);
                            cairo_fill(cr);
                        });
                        button(ctx, "bin", ui::coral, [](cairo_t* cr) {
                            cairo_move_to(cr, -30, -18);
                            cairo_line_to(cr, 30, -18);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -10, -28);
                            cairo_line_to(cr, 10, -28);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -22, -10);
                            cairo_line_to(cr, -17, 30);
                            cairo_line_to(cr, 17, 30);
                            cairo_line_to(cr, 22, -10);
                            cairo_stroke(cr);
                        });
                        button(ctx, "info", ui::lilac, [](cairo_t* cr) {
                            cairo_arc(cr, 0, -24, 7, 0, 2 * M_PI);
                            cairo_fill(cr);
                            cairo_move_to(cr, 0, -6);
                            cairo_line_to(cr, 0, 28);
                            cairo_stroke(cr);
                        });
                        button(ctx, "save", ui::sun, [](cairo_t* cr) {
                            cairo_move_to(cr, 0, -30);
                            cairo_line_to(cr, 0, 12);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -16, -4);
                            cairo_line_to(cr, 0, 12);
                            cairo_line_to(cr, 16, -4);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -28, 14);
                            cairo_line_to(cr, -28, 28);
                            cairo_line_to(cr, 28, 28);
                            cairo_line_to(cr, 28, 14);
                            cairo_stroke(cr);
                        });
                        // Remove a picture of one's own: a picture with a minus beside it.
                        button(ctx, "remove", Rgb::hex(0xF0769F), [](cairo_t* cr) {
                            cairo_set_line_width(cr, 8);
                            roundedRect(cr, -32, -26, 50, 42, 6);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -25, 10);
                            cairo_line_to(cr, -12, -6);
                            cairo_line_to(cr, -2, 4);
                            cairo_line_to(cr, 4, -2);
                            cairo_line_to(cr, 12, 10);
                            cairo_stroke(cr);
                            cairo_arc(cr, 16, 18, 17, 0, 2 * M_PI);
                            cairo_fill(cr);
                            cairo_set_line_width(cr, 7);
                            setColor(cr, Rgb::hex(0xF0769F));
                            cairo_move_to(cr, 7, 18);
                            cairo_line_to(cr, 25, 18);
                            cairo_stroke(cr);
                        });
                        button(ctx, "prev", ui::sun, [](cairo_t* cr) { arrow(cr, -1); });
                        button(ctx, "next", ui::sun, [](cairo_t* cr) { arrow(cr, 1); });
                        button(ctx, "close", ui::coral, [](cairo_t* cr) {
                            cairo_move_to(cr, -20, -20);
                            cairo_line_to(cr, 20, 20);
                            cairo_move_to(cr, 20, -20);
                            cairo_line_to(cr, -20, 20);
                            cairo_stroke(cr);
                        });
                        button(ctx, "yes", ui::mint, [](cairo_t* cr) {
                            cairo_move_to(cr, -26, 2);
                            cairo_line_to(cr, -8, 20);
                            cairo_line_to(cr, 26, -18);
                            cairo_stroke(cr);
                        });
                        button(ctx, "no", ui::coral, [](cairo_t* cr) {
                            cairo_move_to(cr, -20, -20);
                            cairo_line_to(cr, 20, 20);
                            cairo_move_to(cr, 20, -20);
                            cairo_line_to(cr, -20, 20);
                            cairo_stroke(cr);
                        });
                        button(ctx, "zoom_in", ui::sky, [](cairo_t* cr) {
                            cairo_move_to(cr, -24, 0);
                            cairo_line_to(cr, 24, 0);
                            cairo_move_to(cr, 0, -24);
                            cairo_line_to(cr, 0, 24);
                            cairo_stroke(cr);
                        });
                        button(ctx, "zoom_out", ui::sky, [](cairo_t* cr) {
                            cairo_move_to(cr, -24, 0);
                            cairo_line_to(cr, 24, 0);
                            cairo_stroke(cr);
                        });
                        button(ctx, "zoom_reset", ui::sky, [](cairo_t* cr) {
                            cairo_rectangle(cr, -24, -18, 48, 36);
                            cairo_stroke(cr);
                        });
                        button(ctx, "tools", ui::coral, [](cairo_t* cr) {
                            cairo_move_to(cr, -22, 22);
                            cairo_line_to(cr, 22, -22);
                            cairo_stroke(cr);
                            cairo_arc(cr, -22, 22, 9, 0, 2 * M_PI);
                            cairo_fill(cr);
                        });
                        button(ctx, "palette", ui::sun, [](cairo_t* cr) {
                            cairo_arc(cr, 0, 0, 28, 0, 2 * M_PI);
                            cairo_stroke(cr);
                            cairo_arc(cr, -10, -10, 6, 0, 2 * M_PI);
                            cairo_fill(cr);
                            cairo_arc(cr, 12, -8, 6, 0, 2 * M_PI);
                            cairo_fill(cr);
                            cairo_arc(cr, 8, 12, 6, 0, 2 * M_PI);
                            cairo_fill(cr);
                        });
                        button(ctx, "zoom", ui::sky, [](cairo_t* cr) {
                            cairo_arc(cr, -6, -6, 18, 0, 2 * M_PI);
                            cairo_stroke(cr);
                            cairo_move_to(cr, 8, 8);
                            cairo_line_to(cr, 26, 26);
                            cairo_stroke(cr);
                        });
                        // Undo: a hooked arrow turning back to the left; redo is its mirror image.
                        auto hook = [](cairo_t* cr, double dir) {
                            cairo_scale(cr, dir, 1);
                            cairo_move_to(cr, -12, -12);
                            cairo_line_to(cr, 6, -12);
                            cairo_arc(cr, 6, 6, 18, -M_PI / 2, M_PI / 2);
                            cairo_line_to(cr, -14, 24);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -32, -12);
                            cairo_line_to(cr, -10, -31);
                            cairo_line_to(cr, -10, 7);
                            cairo_close_path(cr);
                            cairo_fill(cr);
                        };
                        button(ctx, "undo", ui::lilac, [hook](cairo_t* cr) { hook(cr, 1); });
                        button(ctx, "redo", ui::lilac, [hook](cairo_t* cr) { hook(cr, -1); });
                        // The finder: a magnifying glass with a sparkle beside it.
                        button(ctx, "finder", ui::mint, [](cairo_t* cr) {
                            cairo_arc(cr, -8, 2, 17, 0, 2 * M_PI);
                            cairo_stroke(cr);
                            cairo_move_to(cr, 5, 15);
                            cairo_line_to(cr, 22, 32);
                            cairo_stroke(cr);
                            sparkle(cr, 20, -20, 15);
                            cairo_fill(cr);
                        });
                        button(ctx, "clear", ui::coral, [](cairo_t* cr) {
                            cairo_rectangle(cr, -24, -28, 48, 56);
                            cairo_stroke(cr);
                            cairo_move_to(cr, -10, -10);
                            cairo_line_to(cr, 10, 10);
                            cairo_move_to(cr, 10, -10);
                            cairo_line_to(cr, -10, 10);
                            cairo_stroke(cr);
                        });
                    }});
}

}  // namespace assetgen
