#include "Draw.h"

#include <cmath>
#include <stdexcept>

namespace assetgen {

Surface::Surface(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " picture");
    cr_ = cairo_create(surface_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Surface::~Surface() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap: 92 x 44 with r = 30
    // gets 22, a pill.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, the first arc would be joined by a line to the point where an
    // earlier path ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread, double alpha,
                double dy) {
    const int steps = 8;
    for (int i = steps; i >= 1; --i) {
        const double g = spread * i / steps;
        roundedRect(cr, x - g, y - g + dy, w + 2 * g, h + 2 * g, radius + g);
        cairo_set_source_rgba(cr, 0.25, 0.15, 0.1, alpha / steps);
        cairo_fill(cr);
    }
}

void circleShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha, double dy) {
    const int steps = 8;
    for (int i = steps; i >= 1; --i) {
        cairo_arc(cr, cx, cy + dy, r + spread * i / steps, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.25, 0.15, 0.1, alpha / steps);
        cairo_fill(cr);
    }
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb body, Rgb rim) {
    softShadow(cr, x, y, w, h, r, 14, 0.35, 6);
    roundedRect(cr, x, y, w, h, r);
    setColor(cr, rim);
    cairo_fill(cr);
    // The rim shows as a band 10 wide. Taking 10 off the radius too keeps both corners concentric,
    // for example 50 outside and 40 inside.
    roundedRect(cr, x + 10, y + 10, w - 20, h - 20, std::max(4.0, r - 10));
    setColor(cr, body);
    cairo_fill(cr);
}

void roundButton(cairo_t* cr, double size, Rgb c) {
    const double cx = size / 2, cy = size / 2 - 3, r = size / 2 - 10;
    circleShadow(cr, cx, cy, r, 7, 0.35, 5);
    cairo_arc(cr, cx, cy + 5, r, 0, 2 * M_PI);
    setColor(cr, c.darker(0.22));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 7, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.0);
    // The gloss fades out a little below the middle. Changing the source leaves the circle's path
    // in place, so the fill below still uses it.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void pillButton(cairo_t* cr, double w, double h, Rgb c) {
    // The margin m leaves room for the shadow, and 6 more is kept for the darker lip below the
    // face: h = 100 gives a face 74 high with r = 37.
    const double m = 10, r = (h - 2 * m - 6) / 2;
    softShadow(cr, m, m, w - 2 * m, h - 2 * m - 6, r, 7, 0.35, 4);
    roundedRect(cr, m, m + 6, w - 2 * m, h - 2 * m - 6, r);
    setColor(cr, c.darker(0.22));
    cairo_fill(cr);
    roundedRect(cr, m, m, w - 2 * m, h - 2 * m - 6, r);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, m, 0, h - m);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.0);
    roundedRect(cr, m + 6, m + 5, w - 2 * m - 12, h - 2 * m - 18, r - 5);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double a = rot - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? rInner : rOuter;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // Starts at the bottom tip and goes up the left side, into the notch at 0.28 s above cy, then
    // down the mirrored right side.
    cairo_move_to(cr, cx, cy + 0.35 * s);
    cairo_curve_to(cr, cx - 0.55 * s, cy - 0.05 * s, cx - 0.5 * s, cy - 0.5 * s, cx - 0.25 * s, cy - 0.5 * s);
    cairo_curve_to(cr, cx - 0.1 * s, cy - 0.5 * s, cx, cy - 0.4 * s, cx, cy - 0.28 * s);
    cairo_curve_to(cr, cx, cy - 0.4 * s, cx + 0.1 * s, cy - 0.5 * s, cx + 0.25 * s, cy - 0.5 * s);
    cairo_curve_to(cr, cx + 0.5 * s, cy - 0.5 * s, cx + 0.55 * s, cy - 0.05 * s, cx, cy + 0.35 * s);
    cairo_close_path(cr);
}

}  // namespace assetgen
