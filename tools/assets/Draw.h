#pragma once
// Cairo helpers shared by the pictures: an owned surface, colours, rounded shapes, soft shadows
// and the house style of buttons and panels.
#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
    static Rgb hex(uint32_t v) { return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0}; }
    Rgb mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
    Rgb lighter(double t) const { return mix({1, 1, 1}, t); }
    Rgb darker(double t) const { return mix({0, 0, 0}, t); }
};

// The warm house palette.
namespace ui {
inline const Rgb cream = Rgb::hex(0xFFF6E5);
inline const Rgb paper = Rgb::hex(0xFFFDF8);
inline const Rgb ink = Rgb::hex(0x4A3B3B);
inline const Rgb coral = Rgb::hex(0xFF8A73);
inline const Rgb sun = Rgb::hex(0xFFC94D);
inline const Rgb mint = Rgb::hex(0x6CCFA8);
inline const Rgb sky = Rgb::hex(0x6DB8F2);
inline const Rgb lilac = Rgb::hex(0xB28DEB);
inline const Rgb rose = Rgb::hex(0xFF9EC4);
inline const Rgb wood = Rgb::hex(0xC98E5B);
}  // namespace ui

class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    cairo_surface_t* surface() const { return surface_; }
    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int width_, height_;
};

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A blurred dark copy of the current path's shape, drawn before the shape itself.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread, double alpha,
                double dy);
void circleShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha, double dy);
// A rounded panel: shadow, body, a lighter inner rim.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb body, Rgb rim);
// A round button base in colour c, centred in a square surface of side `size`.
void roundButton(cairo_t* cr, double size, Rgb c);
// A pill-shaped button base filling w x h (shadow inside the bounds).
void pillButton(cairo_t* cr, double w, double h, Rgb c);
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rot);
void heart(cairo_t* cr, double cx, double cy, double size);

}  // namespace assetgen
