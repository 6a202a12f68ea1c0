#pragma once
// Synthetic colourings of the 1613 x 1042 paper for the PNG and upload benchmarks: flat palette
// colours over white with black line art, and the same with soft brush strokes over it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace benchpaper {

constexpr int kWidth = 1613;
constexpr int kHeight = 1042;

// RGBA8, top row first. Forty-odd closed shapes (turned ellipses) in flat palette colours, a few
// left white, each outlined by anti-aliased black line art three pixels wide, as a colouring of
// a line-art sketch looks.
inline std::vector<uint8_t> flatColouring() {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4, 255);
    std::mt19937 rng(4);
    const uint8_t palette[][3] = {{230, 57, 70},  {241, 143, 1}, {255, 209, 102}, {6, 214, 160},
                                  {17, 138, 178}, {7, 59, 76},   {131, 56, 236},  {255, 0, 110},
                                  {58, 134, 255}, {251, 86, 7},  {142, 202, 230}, {33, 158, 188},
                                  {2, 48, 71},    {255, 183, 3}, {188, 108, 37},  {96, 108, 56}};
    struct Shape {
        float cx, cy, a, b, cs, sn;
        const uint8_t* fill;  // null: left white
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < 44; ++i) {
        float ang = float(rng() % 314) / 100.0f;
        Shape s{float(rng() % kWidth),
                float(rng() % kHeight),
                40.0f + float(rng() % 260),
                30.0f + float(rng() % 180),
                std::cos(ang),
                std::sin(ang),
                rng() % 6 == 0 ? nullptr : palette[rng() % 16]};
        shapes.push_back(s);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float r = 255, g = 255, b = 255;
            for (const Shape& s : shapes) {
                float dx = x - s.cx, dy = y - s.cy;
                float u = (dx * s.cs + dy * s.sn) / s.a, v = (-dx * s.sn + dy * s.cs) / s.b;
                float f = std::sqrt(u * u + v * v);
                float d = (f - 1.0f) * std::min(s.a, s.b);  // about the distance to the outline, in pixels
                if (d > 2.5f) continue;
                if (d < 0 && s.fill)
                    r = s.fill[0], g = s.fill[1], b = s.fill[2];
                else if (d < 0)
                    r = g = b = 255;
                float ink = std::clamp(2.0f - std::fabs(d), 0.0f, 1.0f);  // 3 px with soft edges
                r *= 1 - ink, g *= 1 - ink, b *= 1 - ink;
            }
            uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
            p[0] = uint8_t(std::lround(r));
            p[1] = uint8_t(std::lround(g));
            p[2] = uint8_t(std::lround(b));
            p[3] = 255;
        }
    return px;
}

// The flat colouring with soft round brush strokes laid over it (alpha falling off to the edge).
inline std::vector<uint8_t> brushColouring() {
    std::vector<uint8_t> px = flatColouring();
    std::mt19937 rng(11);
    for (int s = 0; s < 60; ++s) {
        float x = float(rng() % kWidth), y = float(rng() % kHeight);
        float dir = float(rng() % 628) / 100.0f;
        const float radius = 8.0f + float(rng() % 18);
        const uint8_t c[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        for (int step = 0; step < 120; ++step) {
            dir += (float(rng() % 100) - 50.0f) / 400.0f;
            x += std::cos(dir) * radius * 0.4f;
            y += std::sin(dir) * radius * 0.4f;
            int x0 = std::max(0, int(x - radius)), x1 = std::min(kWidth - 1, int(x + radius));
            int y0 = std::max(0, int(y - radius)), y1 = std::min(kHeight - 1, int(y + radius));
            for (int yy = y0; yy <= y1; ++yy)
                for (int xx = x0; xx <= x1; ++xx) {
                    float d = std::sqrt((xx - x) * (xx - x) + (yy - y) * (yy - y)) / radius;
                    if (d >= 1) continue;
                    float a = 0.25f * (1 - d) * (1 - d);
                    uint8_t* p = &px[(size_t(yy) * kWidth + xx) * 4];
                    for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(p[k] + (c[k] - p[k]) * a));
                }
        }
    }
    return px;
}

}  // namespace benchpaper
