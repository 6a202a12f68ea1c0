// Drawing in memory: a flat sprite stretched over the picture (the screen fade, a dim layer) is
// blended as one colour, and gives every pixel what the texel-by-texel path gives it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/SoftCanvas.h"

namespace {

using cb::Rgba8;

struct Picture {
    int w = 37, h = 11;  // not a multiple of the four pixels blended at a time
    std::vector<uint8_t> px;
    Picture() : px(size_t(w) * h * 4) {
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 97 + i / 7);
    }
};

// Draws a 4 x 4 sprite of one texel, but for `odd` at (1, 2) when given, over the whole picture.
Picture drawn(Rgba8 texel, Rgba8 tint, bool silhouette, const Rgba8* odd, int r, int g, int b, int a) {
    Picture p;
    std::vector<Rgba8> texels(16, texel);
    if (odd) texels[2 * 4 + 1] = *odd;
    cb::SoftCanvas canvas;
    canvas.setTarget(p.px.data(), p.w, p.h, p.w * 4, r, g, b, a);
    canvas.setClip({2, 1, p.w - 3, p.h - 1});
    cb::TexelQuad q{0, 4, 0, 4, -3.2f, float(p.w) + 5, -1, float(p.h) + 0.4f};
    canvas.blit({texels.data(), 4, 4, 4}, q, tint, silhouette);
    return p;
}

TEST(SoftCanvas, AFlatSpriteBlendsAsTheTexelByTexelPathDoes) {
    const Rgba8 odd{1, 2, 3, 4};
    struct Case {
        Rgba8 texel, tint;
        bool silhouette;
    };
    for (const Case& c :
         {Case{{0, 0, 0, 255}, {0, 0, 0, 130}, false},          // the fade
          Case{{255, 255, 255, 255}, {31, 20, 51, 97}, false},  // a dim layer
          Case{{200, 100, 50, 180}, {255, 255, 255, 255}, false}, Case{{10, 220, 30, 255}, {255, 255, 255, 255}, false},
          Case{{10, 220, 30, 77}, {90, 255, 10, 200}, true}, Case{{10, 220, 30, 0}, {255, 255, 255, 255}, false}})
        for (const auto& order : {std::array{0, 1, 2, 3}, std::array{2, 1, 0, -1}}) {
            // The odd texel sends the sprite down the texel-by-texel path; every pixel but those
            // that show it must come out the same as the flat colour's.
            const Picture flat = drawn(c.texel, c.tint, c.silhouette, nullptr, order[0], order[1], order[2], order[3]);
            const Picture each = drawn(c.texel, c.tint, c.silhouette, &odd, order[0], order[1], order[2], order[3]);
            const Picture before;
            const Picture oddOnly =
                drawn(odd, {255, 255, 255, 0}, false, nullptr, order[0], order[1], order[2], order[3]);
            int same = 0, changed = 0;
            for (int y = 0; y < flat.h; ++y)
                for (int x = 0; x < flat.w; ++x) {
                    // Texel (1, 2) shows at columns and rows whose centres map into it.
                    const float tx = (x + 0.5f + 3.2f) * 4 / (flat.w + 8.2f), ty = (y + 0.5f + 1) * 4 / (flat.h + 1.4f);
                    if (int(tx) == 1 && int(ty) == 2) continue;
                    for (int k = 0; k < 4; ++k) {
                        const size_t i = (size_t(y) * flat.w + x) * 4 + size_t(k);
                        ASSERT_EQ(flat.px[i], each.px[i]) << "pixel " << x << ", " << y << " byte " << k;
                        changed += flat.px[i] != before.px[i];
                    }
                    ++same;
                }
            EXPECT_GT(same, flat.w * flat.h / 2);
            EXPECT_EQ(oddOnly.px, before.px) << "a clear tint draws nothing";
            if (c.texel.a != 0) {
                EXPECT_GT(changed, 0) << "the sprite was drawn";
            }
        }
}

// A picture at its own size, tinted (the finder's spots: runs of one colour and of clear texels,
// a few others between), blends every pixel by the rule: the tinted texel, premultiplied, over
// the pixel, each channel's share of the pixel rounded down.
TEST(SoftCanvas, RunsOfOneTexelBlendByTheRule) {
    const int w = 29, h = 5;
    std::vector<Rgba8> texels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[size_t(y) * w + x] = (x / 6 + y) % 3 == 0 ? Rgba8{255, 184, 48, 255}
                                        : (x / 6 + y) % 3 == 1
                                            ? Rgba8{0, 0, 0, 0}
                                            : Rgba8{uint8_t(x * 9), uint8_t(y * 40), 7, uint8_t(x * 8 + 3)};
    auto mul = [](unsigned a, unsigned b) { return a * b / 255; };
    for (const Rgba8 tint : {Rgba8{255, 255, 255, 102}, Rgba8{255, 255, 255, 255}, Rgba8{90, 200, 255, 230}}) {
        Picture p;
        const Picture before;
        cb::SoftCanvas canvas;
        canvas.setTarget(p.px.data(), p.w, p.h, p.w * 4, 0, 1, 2, 3);
        cb::TexelQuad q{0, float(w), 0, float(h), 3, float(3 + w), 2, float(2 + h)};
        canvas.blit({texels.data(), w, h, w}, q, tint);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint8_t* d = &before.px[(size_t(y) * p.w + x) * 4];
                uint8_t want[4] = {d[0], d[1], d[2], d[3]};
                if (x >= 3 && x < 3 + w && y >= 2 && y < 2 + h) {
                    const Rgba8 s = texels[size_t(y - 2) * w + size_t(x - 3)];
                    unsigned c[3] = {mul(s.r, tint.r), mul(s.g, tint.g), mul(s.b, tint.b)};
                    const unsigned a = mul(s.a, tint.a);
                    if (a == 255) {
                        want[0] = uint8_t(c[0]), want[1] = uint8_t(c[1]), want[2] = uint8_t(c[2]), want[3] = 255;
                    } else if (a > 0) {
                        for (int k = 0; k < 3; ++k) want[k] = uint8_t(mul(c[k], a) + mul(255 - a, d[k]));
                        want[3] = uint8_t(a + mul(255 - a, d[3]));
                    }
                }
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(p.px[(size_t(y) * p.w + x) * 4 + size_t(k)], want[k])
                        << "pixel " << x << ", " << y << " byte " << k << " tint alpha " << int(tint.a);
            }
    }
}

// A picture scaled up, mirrored or shrunk, untinted (the pulses of pages and popups), gives each
// pixel its texel by the pixel-centre rule, blended by the rule, in either byte order.
TEST(SoftCanvas, AScaledPictureBlendsEachPixelsTexelByTheRule) {
    const int w = 23, h = 7;
    std::vector<Rgba8> texels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // A clear row, an opaque one, one clear then opaque, then clear, soft and opaque texels mixed.
            texels[size_t(y) * w + x] = y == 0 || (y == 2 && x < 12) || (y > 2 && (x + y) % 4 == 0) ? Rgba8{0, 0, 0, 0}
                                        : y > 2 && (x + y) % 4 == 1
                                            ? Rgba8{uint8_t(x * 11), uint8_t(y * 30), 9, uint8_t(x * 10 + 20)}
                                            : Rgba8{uint8_t(200 - x), 90, uint8_t(y * 20), 255};
    auto mul = [](unsigned a, unsigned b) { return a * b / 255; };
    struct Case {
        cb::TexelQuad q;
        const char* what;
    };
    const Case cases[] = {{{0, float(w), 0, float(h), 1.3f, 1.3f + w * 1.37f, 0.6f, 0.6f + h * 1.37f}, "scaled up"},
                          {{0, float(w), 0, float(h), 2, 2 + w * 1.1f, 1, 1 + h * 1.2f, true, false}, "mirrored"},
                          {{3, 20, 1, 6, 4.2f, 4.2f + 17 * 0.8f, 1.5f, 1.5f + 5 * 0.8f}, "shrunk, part of it"}};
    for (const Case& c : cases)
        for (const auto& order : {std::array{0, 1, 2, 3}, std::array{2, 1, 0, -1}}) {
            Picture p;
            const Picture before;
            cb::SoftCanvas canvas;
            canvas.setTarget(p.px.data(), p.w, p.h, p.w * 4, order[0], order[1], order[2], order[3]);
            canvas.blit({texels.data(), w, h, w}, c.q, {255, 255, 255, 255});
            int first = 0, last = 0, top = 0, bottom = 0;
            cb::SoftCanvas::span(c.q.dx0, c.q.dx1, 0, p.w, first, last);
            cb::SoftCanvas::span(c.q.dy0, c.q.dy1, 0, p.h, top, bottom);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    const uint8_t* d = &before.px[(size_t(y) * p.w + x) * 4];
                    uint8_t want[4] = {d[0], d[1], d[2], d[3]};
                    if (x >= first && x < last && y >= top && y < bottom) {
                        const int tx = cb::SoftCanvas::texelOf(x, c.q.dx0, c.q.dx1, c.q.sx0, c.q.sx1, c.q.flipX, w);
                        const int ty = cb::SoftCanvas::texelOf(y, c.q.dy0, c.q.dy1, c.q.sy0, c.q.sy1, c.q.flipY, h);
                        const Rgba8 s = texels[size_t(ty) * w + size_t(tx)];
                        const unsigned v[4] = {s.r, s.g, s.b, s.a};
                        for (int k = 0; k < 4 && s.a != 0; ++k) {
                            const int at = k < 3 ? order[size_t(k)] : order[3];
                            if (at < 0) {
                                want[3] = 0;  // a picture without alpha: the spare byte is 0
                                continue;
                            }
                            want[at] =
                                uint8_t(s.a == 255 ? v[k] : (k < 3 ? mul(v[k], s.a) : s.a) + mul(255 - s.a, d[at]));
                        }
                    }
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(p.px[(size_t(y) * p.w + x) * 4 + size_t(k)], want[k])
                            << c.what << ", pixel " << x << ", " << y << " byte " << k << " alpha at " << order[3];
                }
        }
}

}  // namespace
