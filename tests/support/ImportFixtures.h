#pragma once
// Pictures made for the import's tests and benchmark: a line drawing with known regions, the same
// drawing photographed badly (light falling off, a soft shadow, noise, blur), and JPEG bytes.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "import/Picture_Import.h"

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

// JPEG bytes of `g` written as `components` channels in `space`, stored as `stored`; `pixel` fills
// one pixel's channels from its grey.
template <class Pixel>
std::vector<uint8_t> jpegOf(const GrayPicture& g, int quality, int components, J_COLOR_SPACE space, J_COLOR_SPACE stored,
                            Pixel pixel) {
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

}  // namespace importfix
