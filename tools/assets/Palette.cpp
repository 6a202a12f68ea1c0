// The colour wheel "menu/palette/wheel" and the pattern grid "menu/palette/pattern_grid".
// The wheel holds 38 flat areas with hard edges, parted by transparent gaps, so a sample taken
// anywhere inside an area reads exactly that area's palette entry.
#include "Palette.h"

#include <cmath>
#include <tuple>

#include "Draw.h"
#include "Generator.h"
#include "Patterns.h"

namespace assetgen {

const std::array<std::array<int, 2>, kColorCount> kWheelSamples = {{
    {336, 565}, {380, 644}, {460, 683}, {557, 687}, {642, 645}, {698, 558}, {704, 465}, {639, 390},
    {573, 341}, {469, 340}, {390, 397}, {333, 467}, {204, 602}, {285, 736}, {427, 833}, {586, 823},
    {746, 744}, {823, 573}, {828, 431}, {751, 290}, {579, 206}, {425, 204}, {282, 279}, {203, 447},
    {84, 630},  {201, 831}, {395, 944}, {631, 950}, {834, 834}, {954, 635}, {955, 402}, {841, 198},
    {635, 81},  {407, 86},  {190, 204}, {77, 398},  {515, 559}, {515, 476},
}};

// Twelve hues in wheel order (red round to brown), each light (inner ring), bright (middle) and
// deep (outer); then white and a soft black in the centre.
const std::array<Rgb8, kColorCount> kPalette = {{
    {255, 179, 179}, {255, 209, 168}, {255, 242, 168}, {227, 245, 168}, {184, 236, 196}, {168, 237, 229},
    {184, 228, 255}, {184, 200, 255}, {217, 194, 255}, {245, 184, 240}, {255, 200, 220}, {245, 215, 184},
    {242, 84, 91},   {255, 145, 56},  {255, 217, 61},  {168, 216, 58},  {61, 190, 107},  {46, 196, 182},
    {77, 184, 240},  {77, 107, 232},  {155, 93, 229},  {217, 76, 199},  {255, 123, 172}, {176, 122, 79},
    {168, 35, 46},   {194, 91, 18},   {217, 164, 0},   {107, 154, 30},  {30, 122, 69},   {17, 122, 114},
    {31, 120, 180},  {38, 53, 143},   {91, 42, 153},   {140, 31, 128},  {194, 59, 111},  {107, 66, 38},
    {255, 255, 255}, {51, 51, 51},
}};

namespace {

constexpr double kGap = 3.0;  // half the transparent gap between areas, in pixels
constexpr double kRings[4] = {100, 250, 390, 488};

// The colour number (1..38) at a wheel pixel, or 0 in a gap or outside.
int wheelArea(double x, double y) {
    const double dx = x - kWheelCenter, dy = y - kWheelCenter;
    const double r = std::hypot(dx, dy);
    if (r < kRings[0] - kGap) {
        if (std::fabs(dy) < kGap) return 0;
        return dy > 0 ? 37 : 38;
    }
    int ring = -1;
    for (int k = 0; k < 3; ++k)
        if (r >= kRings[k] + kGap && r <= kRings[k + 1] - kGap) ring = k;
    if (ring < 0) return 0;
    const double a = std::atan2(dy, dx);
    double best = 1e9, second = 1e9;
    int bestK = 0;
    for (int i = 0; i < 12; ++i) {
        const auto& s = kWheelSamples[size_t(ring * 12 + i)];
        double d = std::fabs(std::remainder(a - std::atan2(s[1] - kWheelCenter, s[0] - kWheelCenter), 2 * M_PI));
        if (d < best) {
            second = best;
            best = d;
            bestK = ring * 12 + i + 1;
        } else if (d < second) {
            second = d;
        }
    }
    if ((second - best) / 2 * r < kGap) return 0;
    return bestK;
}

void makeWheel(const Context& ctx) {
    Image img(kWheelSize, kWheelSize);
    for (int row = 0; row < kWheelSize; ++row)
        for (int x = 0; x < kWheelSize; ++x) {
            const int k = wheelArea(x, kWheelSize - 1 - row);
            if (!k) continue;
            uint8_t* p = img.at(x, row);
            const Rgb8& c = kPalette[size_t(k - 1)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    ctx.out.png("menu/palette/wheel", img);
}

// 4 x 4 cells of 180 px; the top-left cell is pattern 1, reading left to right, then down.
void makeGrid(const Context& ctx) {
    constexpr int cell = 180, size = cell * 4;
    Surface s(size, size);
    cairo_t* cr = s.cr();
    for (int n = 1; n <= kPatternCount; ++n) {
        const int col = (n - 1) % 4, rowTop = (n - 1) / 4;
        const double x = col * cell + 12, y = rowTop * cell + 12, w = cell - 24;
        softShadow(cr, x, y, w, w, 26, 6, 0.25, 3);
        roundedRect(cr, x - 5, y - 5, w + 10, w + 10, 30);
        setColor(cr, ui::paper);
        cairo_fill(cr);
        cairo_save(cr);
        roundedRect(cr, x, y, w, w, 26);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        drawPattern(cr, n, w, w, 0.5);
        cairo_restore(cr);
    }
    ctx.out.png("menu/palette/pattern_grid", s.surface());
}

// The mark of the current colour or pattern: a dark ring between two white ones, so it reads as a
// shape on light and deep colours alike (not a change of hue). The menu lays it centred on the
// chosen chip, and enlarged round the chosen pattern's swatch.
void makeChipRing(const Context& ctx) {
    constexpr int size = 96;
    Surface s(size, size);
    cairo_t* cr = s.cr();
    const double c = size / 2.0, r = 38;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 16);
    setColor(cr, Rgb::hex(0xFFFFFF), 0.95);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 8);
    setColor(cr, ui::ink);
    cairo_stroke(cr);
    ctx.out.png("menu/palette/chip_ring", s.surface());
    // Round the chosen pattern's swatch (166 pixels with its backing, in 180 pixel cells): the same
    // rings as a rounded square just outside it.
    constexpr int cell = 180;
    Surface q(cell, cell);
    for (auto [width, rgb, alpha] : {std::tuple{14.0, Rgb::hex(0xFFFFFF), 0.95}, std::tuple{7.0, ui::ink, 1.0}}) {
        roundedRect(q.cr(), 7, 7, cell - 14, cell - 14, 32);
        cairo_set_line_width(q.cr(), width);
        setColor(q.cr(), rgb, alpha);
        cairo_stroke(q.cr());
    }
    ctx.out.png("menu/palette/cell_ring", q.surface());
}

}  // namespace

void addPaletteJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"palette-wheel", [&ctx] { makeWheel(ctx); }});
    jobs.push_back({"palette-grid", [&ctx] { makeGrid(ctx); }});
    jobs.push_back({"palette-ring", [&ctx] { makeChipRing(ctx); }});
}

}  // namespace assetgen
