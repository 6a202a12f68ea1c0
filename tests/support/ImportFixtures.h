#pragma once
// Pictures made for the import's tests and benchmark: a line drawing with known regions, the same
// drawing photographed badly (light falling off, a soft shadow, noise, blur), and JPEG bytes.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "import/Picture_Import.h"
#include "regionmap/RegionCheck.h"

namespace importfix {

using picture_import::GrayPicture;

// Paper units (1613 x 1042): a frame split into four cells by a cross, a ring in the top-left
// cell. Regions: outside the frame, four cells, inside the ring = 6. `gapPx` opens the cross's
// upper arm; `scale` draws at a multiple of the paper size.
inline bool onLine(double x, double y, double gapPx) {
    const double t = 6;
    auto band = [](double v, double a, double b) { return v >= a && v < b; };
    const bool inFrame = band(x, 100, 1513) && band(y, 80, 962);
    if (!inFrame) return false;
    if (x < 100 + t || x >= 1513 - t || y < 80 + t || y >= 962 - t) return true;
    if (band(x, 806, 806 + t) && !(gapPx > 0 && band(y, 250, 250 + gapPx))) return true;
    if (band(y, 518, 518 + t)) return true;
    const double d = std::hypot(x - 450, y - 300);
    return d >= 120 && d < 120 + t;
}

inline GrayPicture drawing(double scale = 1, double gapPx = 0, uint8_t ink = 0, uint8_t paper = 255) {
    GrayPicture g{int(std::lround(1613 * scale)), int(std::lround(1042 * scale)), {}};
    g.v.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.v[size_t(y) * g.width + x] = onLine((x + 0.5) / scale, (y + 0.5) / scale, gapPx) ? ink : paper;
    return g;
}

// The drawing as a careless photo: light falling from 100 % at the left to 62 % at the right, a
// soft-edged shadow over the lower right, a slight blur and noise.
inline GrayPicture photograph(const GrayPicture& in, unsigned seed = 7) {
    const int w = in.width, h = in.height;
    std::vector<float> blurred(in.v.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    acc += in.v[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
            blurred[size_t(y) * w + x] = acc / 9;
        }
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 7.0f);
    GrayPicture out{w, h, std::vector<uint8_t>(in.v.size())};
    const float pen = 0.1f * float(w);  // shadow penumbra
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float light = 1.0f - 0.38f * float(x) / float(w);
            // shadow edge: the line x + y = 1.3 * (w + h) / 2, softened over `pen`
            const float d = (float(x) + float(y) - 0.65f * float(w + h)) / pen;
            const float shade = 1.0f - 0.4f * std::clamp(d + 0.5f, 0.0f, 1.0f);
            const float v = (30 + blurred[size_t(y) * w + x] * (200.0f / 255.0f)) * light * shade + noise(rng);
            out.v[size_t(y) * w + x] = uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
    return out;
}

// A photo of the drawing printed on a sheet lying on a table, taken with a pinhole camera: the
// sheet (the drawing's 1613 x 1042 picture, margins and all) turned in its plane by `turnDeg`,
// tilted away by `tiltDeg` about an axis at `tiltAxisDeg`, `fill` of the photo's height away;
// light falling off to the corners (a vignette) and a shadow band across it all; the table dark,
// light, wooden or patterned. `corners` receives the sheet's true corners in the photo
// (top-left, top-right, bottom-right, bottom-left of the drawing).
enum class Table { Dark, Light, Wood, Pattern };
struct SheetPhoto {
    int width = 1600, height = 1200;
    Table table = Table::Dark;
    double turnDeg = 0, tiltDeg = 0, tiltAxisDeg = 0;
    double fill = 0.7;              // the sheet's height over the photo's, about, seen square on
    double shiftX = 0, shiftY = 0;  // the sheet's centre off the photo's, in photo heights
    bool vignette = true, shadow = true;
    double shadowAt = 0.45, shadowAngleDeg = 15, shadowWidth = 0.12, shadowDepth = 0.45;
    double frame = 6;  // the printed frame's width, in the drawing's pixels
    unsigned seed = 11;
};

inline GrayPicture sheetPhoto(const SheetPhoto& o, std::array<std::array<double, 2>, 4>* corners = nullptr) {
    const int w = o.width, h = o.height;
    const double f = 1.1 * w, cx = w / 2.0, cy = h / 2.0;
    const double pi = 3.14159265358979;
    const double turn = o.turnDeg * pi / 180, tilt = o.tiltDeg * pi / 180, axis = o.tiltAxisDeg * pi / 180;
    // Rotation by `tilt` about the unit axis (cos axis, sin axis, 0) (Rodrigues).
    const double ax = std::cos(axis), ay = std::sin(axis), ct = std::cos(tilt), st = std::sin(tilt);
    auto rot = [&](std::array<double, 3> v) {
        const double d = ax * v[0] + ay * v[1];
        const std::array<double, 3> c{ay * v[2], -ax * v[2], ax * v[1] - ay * v[0]};
        return std::array<double, 3>{v[0] * ct + c[0] * st + ax * d * (1 - ct),
                                     v[1] * ct + c[1] * st + ay * d * (1 - ct), v[2] * ct + c[2] * st};
    };
    const std::array<double, 3> e1 = rot({std::cos(turn), std::sin(turn), 0}),
                                e2 = rot({-std::sin(turn), std::cos(turn), 0});
    const std::array<double, 3> nrm = rot({0, 0, 1});
    // The sheet is 1 unit tall (1042 px of the drawing); at distance d it is fill * h pixels tall.
    const double d = f / (o.fill * h);
    const std::array<double, 3> c0{o.shiftX * d * h / f, o.shiftY * d * h / f, d};
    auto project = [&](double a, double b) {
        const double X = c0[0] + a * e1[0] + b * e2[0], Y = c0[1] + a * e1[1] + b * e2[1],
                     Z = c0[2] + a * e1[2] + b * e2[2];
        return std::array<double, 2>{cx + f * X / Z, cy + f * Y / Z};
    };
    const double halfW = 1613.0 / 1042 / 2, halfH = 0.5;
    if (corners)
        *corners = {project(-halfW, -halfH), project(halfW, -halfH), project(halfW, halfH), project(-halfW, halfH)};
    // Where photo point (u, v) falls on the drawing, in its pixels (outside: off the sheet).
    auto onSheet = [&](double u, double v, double& sx, double& sy) {
        const std::array<double, 3> dir{(u - cx) / f, (v - cy) / f, 1};
        const double den = nrm[0] * dir[0] + nrm[1] * dir[1] + nrm[2] * dir[2];
        const double t = (nrm[0] * c0[0] + nrm[1] * c0[1] + nrm[2] * c0[2]) / den;
        const std::array<double, 3> p{dir[0] * t - c0[0], dir[1] * t - c0[1], dir[2] * t - c0[2]};
        sx = (p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2]) * 1042 + 806.5;
        sy = (p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2]) * 1042 + 521;
        return sx >= 0 && sy >= 0 && sx < 1613 && sy < 1042;
    };
    std::mt19937 rng(o.seed);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    GrayPicture out{w, h, std::vector<uint8_t>(size_t(w) * h)};
    const double sa = std::cos(o.shadowAngleDeg * pi / 180), sb = std::sin(o.shadowAngleDeg * pi / 180);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four samples a pixel: the sheet's edge and the lines are smooth.
            double acc = 0;
            for (int k = 0; k < 4; ++k) {
                const double u = x + 0.25 + 0.5 * (k & 1), v = y + 0.25 + 0.5 * (k >> 1);
                double sx, sy;
                if (onSheet(u, v, sx, sy)) {
                    const bool inFrame = sx >= 100 && sx < 1513 && sy >= 80 && sy < 962;
                    const bool onFrame = inFrame && (sx < 100 + o.frame || sx >= 1513 - o.frame || sy < 80 + o.frame ||
                                                     sy >= 962 - o.frame);
                    acc += onFrame || onLine(sx, sy, 0) ? 28 : 238;
                    continue;
                }
                switch (o.table) {
                    case Table::Dark: acc += 45 + 8 * std::sin(u * 0.013 + v * 0.021); break;
                    case Table::Light: acc += 178 + 6 * std::sin(u * 0.01); break;
                    case Table::Wood: {
                        const double grain = std::sin(v * 0.09 + 4 * std::sin(u * 0.004) + 2 * std::sin(v * 0.013));
                        acc += 118 + 28 * grain + 10 * std::sin(u * 0.3 + v * 0.05);
                        break;
                    }
                    case Table::Pattern: {
                        const int c = (int(std::floor(u / 53)) + int(std::floor(v / 53))) & 1;
                        acc += c ? 160 : 72;
                        break;
                    }
                }
            }
            double light = 1;
            if (o.vignette) {
                const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (cx * cx + cy * cy);
                light *= 1 - 0.3 * r2;
            }
            if (o.shadow) {
                // A band across the photo, its edges soft over a fifth of its width.
                const double dist = std::abs((x / double(h) - o.shadowAt * w / h) * sa + (y / double(h) - 0.5) * sb);
                const double edge = o.shadowWidth / 2, pen = o.shadowWidth / 5;
                const double in = std::clamp((edge + pen / 2 - dist) / pen, 0.0, 1.0);
                light *= 1 - o.shadowDepth * in;
            }
            out.v[size_t(y) * w + x] = uint8_t(std::clamp(acc / 4 * light + noise(rng), 0.0, 255.0));
        }
    return out;
}

// JPEG bytes of `g` written as `components` channels in `space`, stored as `stored`; `pixel` fills
// one pixel's channels from its grey.
template <class Pixel>
std::vector<uint8_t> jpegOf(const GrayPicture& g, int quality, int components, J_COLOR_SPACE space,
                            J_COLOR_SPACE stored, Pixel pixel) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(g.width);
    c.image_height = JDIMENSION(g.height);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(g.width) * size_t(components));
    while (c.next_scanline < c.image_height) {
        const uint8_t* s = &g.v[size_t(c.next_scanline) * g.width];
        for (int x = 0; x < g.width; ++x) pixel(s[x], &row[size_t(x) * size_t(components)]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

// A camera's colour file (warm paper).
inline std::vector<uint8_t> jpeg(const GrayPicture& g, int quality) {
    return jpegOf(g, quality, 3, JCS_RGB, JCS_YCbCr, [](uint8_t v, uint8_t* p) {
        p[0] = uint8_t(std::min(255, v + 6));
        p[1] = v;
        p[2] = uint8_t(std::max(0, v - 8));
    });
}

// The grey picture as a print tool's four-channel JPEG: CMYK stored inverted under an Adobe
// marker (255 = no ink), as such tools write it, or as YCCK (`ycck`). The grey is all black ink
// (K) but for a touch of cyan and yellow, which the reader turns back into light.
inline std::vector<uint8_t> cmykJpeg(const GrayPicture& g, int quality, bool ycck) {
    return jpegOf(g, quality, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, [](uint8_t v, uint8_t* p) {
        p[0] = 250;  // inverted: 5 of 255 cyan
        p[1] = 255;
        p[2] = 252;
        p[3] = v;  // inverted black: the light left
    });
}

// The colourable areas of a sketch's region map, as the loader finds them (4-connected, holding a
// scan point): one label per pixel, -1 elsewhere.
inline std::vector<int> regionsOf(const picture_import::Sketch& s, int* count) {
    assetgen::LineMask m{s.width, s.height, s.boundary};
    std::vector<int> label;
    const int n = assetgen::labelWhite(m, label);
    std::vector<int> seeded(size_t(n), -1);
    int next = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const int l = label[size_t(y) * s.width + x];
            if (l >= 0 && assetgen::isScanPoint(x, y, s.height) && seeded[size_t(l)] < 0) seeded[size_t(l)] = next++;
        }
    for (int& l : label) l = l >= 0 ? seeded[size_t(l)] : -1;
    *count = next;
    return label;
}

}  // namespace importfix
