// SoftCanvas's turned quads (the software drawing's own, for backends with no geometry of their
// own: the browser's 2D canvas): a pixel is drawn when its centre lies inside, with the texel
// under its centre, as an unturned copy of the same rectangle draws it; nothing leaves the clip.
#include <gtest/gtest.h>

#include <vector>

#include "render/SoftCanvas.h"

namespace {

using namespace cb;

struct Picture {
    int w, h;
    std::vector<Rgba8> px;
    SoftCanvas canvas;
    Picture(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, Rgba8{0, 0, 0, 255}) {
        canvas.setTarget(reinterpret_cast<uint8_t*>(px.data()), w, h, w * 4, 0, 1, 2, 3);
    }
    Rgba8 at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A 3 x 2 texture of distinct opaque colours, top row first.
std::vector<Rgba8> texels() {
    std::vector<Rgba8> t;
    for (int i = 0; i < 6; ++i) t.push_back({uint8_t(40 * i + 10), uint8_t(200 - 30 * i), uint8_t(i * i * 7), 255});
    return t;
}

TEST(SoftCanvasTurned, AnUnturnedQuadDrawsWhatACopyOfTheRectangleDraws) {
    const std::vector<Rgba8> t = texels();
    const Texels tx{t.data(), 3, 2, 3};
    // Fractional edges and a scale that is not whole; half-transparent tint, so blending counts too.
    for (const Rgba8 tint : {Rgba8{255, 255, 255, 255}, Rgba8{200, 120, 255, 128}}) {
        Picture copied(16, 12), turned(16, 12);
        const TexelQuad q{0, 3, 0, 2, 1.3f, 12.7f, 2.2f, 9.9f};
        copied.canvas.blit(tx, q, tint);
        // Corners bottom-left, bottom-right, top-right, top-left (window pixels, y down).
        const Vec2 p[4] = {{1.3f, 9.9f}, {12.7f, 9.9f}, {12.7f, 2.2f}, {1.3f, 2.2f}};
        const Vec2 uv[4] = {{0, 2}, {3, 2}, {3, 0}, {0, 0}};
        turned.canvas.turned(&tx, p, uv, tint);
        EXPECT_EQ(copied.px, turned.px) << "tint alpha " << int(tint.a);
    }
}

TEST(SoftCanvasTurned, AQuarterTurnRunsTheTexturesRowsDownTheWindowAndKeepsToTheClip) {
    const std::vector<Rgba8> t = texels();
    const Texels tx{t.data(), 3, 2, 3};
    Picture pic(8, 8);
    pic.canvas.setClip({0, 0, 8, 5});
    // The texture turned a quarter: its x runs down the window (3 px a texel), its rows right to
    // left (2 px a texel), over x 2..6, y 1..10.
    const Vec2 p[4] = {{6, 1}, {6, 10}, {2, 10}, {2, 1}};
    const Vec2 uv[4] = {{0, 2}, {3, 2}, {3, 0}, {0, 0}};
    pic.canvas.turned(&tx, p, uv, {255, 255, 255, 255});
    // Along corner 0 -> 1 (down) is texel x; along 0 -> 3 (left) is from the bottom row up.
    EXPECT_EQ(pic.at(5, 1), t[3 + 0]);  // bottom row, first texel
    EXPECT_EQ(pic.at(5, 4), t[3 + 1]);
    EXPECT_EQ(pic.at(2, 1), t[0]);  // top row, first texel
    EXPECT_EQ(pic.at(3, 4), t[1]);
    // Outside the quad, and below the clip, the picture is as it was.
    const Rgba8 black{0, 0, 0, 255};
    EXPECT_EQ(pic.at(1, 2), black);
    EXPECT_EQ(pic.at(6, 2), black);
    EXPECT_EQ(pic.at(4, 0), black);
    EXPECT_EQ(pic.at(4, 5), black);
    EXPECT_EQ(pic.at(4, 7), black);
}

TEST(SoftCanvasTurned, AFlatDiamondCoversThePixelCentresInsideItOnly) {
    Picture pic(9, 9);
    const Vec2 p[4] = {{4.5f, 8.5f}, {8.5f, 4.5f}, {4.5f, 0.5f}, {0.5f, 4.5f}};
    const Vec2 none[4] = {};
    pic.canvas.turned(nullptr, p, none, {255, 0, 0, 255});
    const Rgba8 red{255, 0, 0, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(pic.at(4, 4), red);
    EXPECT_EQ(pic.at(4, 1), red);
    EXPECT_EQ(pic.at(1, 4), red);
    EXPECT_EQ(pic.at(1, 1), black);
    EXPECT_EQ(pic.at(7, 7), black);
    EXPECT_EQ(pic.at(0, 0), black);
}

}  // namespace
