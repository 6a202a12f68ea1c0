// Frames drawn in memory skip what lies wholly under an opaque picture (the black a tile starts
// from, the screen under a page, the kept picture under a popup's panel) and do not keep the
// picture under a flat layer while all of it changes. A pulse of large pictures, partly clear and
// partly opaque, scaled, mirrored and moved, with a dim layer and a panel coming and going, must
// give every frame the very pixels of drawing every command from black.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "render/Camera.h"
#include "render/DamageTracker.h"
#include "render/SoftFrame.h"
#include "render/Texture.h"

namespace {

using cb::Rgba8;

constexpr int kW = 960, kH = 540;  // half the world's units

// A texture of w x h texels from f(x, y), y counted from the bottom row.
template <class F>
std::shared_ptr<cb::Texture> picture(int w, int h, F f) {
    auto t = std::make_shared<cb::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel32(x, y, f(x, y));
    t->upload();
    return t;
}

// A picture's command: centre (cx, cy) and size in world units, scaled by k about its centre.
cb::DrawCommand quad(const cb::Texture* t, float cx, float cy, float w, float h, float k,
                     cb::Color colour = cb::Color::white(), cb::Rect uv = {0, 0, 1, 1}) {
    cb::DrawCommand c;
    c.texture = t;
    const float x0 = cx - w * k / 2, x1 = cx + w * k / 2, y0 = cy - h * k / 2, y1 = cy + h * k / 2;
    c.corners[0] = {x0, y0};
    c.corners[1] = {x1, y0};
    c.corners[2] = {x1, y1};
    c.corners[3] = {x0, y1};
    c.uv = uv;
    c.color = colour;
    return c;
}

struct Target {
    int w, h;
    std::vector<uint8_t> px;
    cb::SoftCanvas canvas;
    cb::SoftFrame frame{{}};
    explicit Target(int width = kW, int height = kH) : w(width), h(height), px(size_t(w) * h * 4) {
        // Not black: a tile that skipped its black start where something shows through would differ.
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 131 + 17);
        canvas.setTarget(px.data(), w, h, w * 4, 0, 1, 2, 3);
    }
};

TEST(SoftFrame, SkippingCoveredPicturesGivesThePixelsOfDrawingEverything) {
    // The screen's picture (opaque, stretched), a framed picture with clear round corners and one
    // translucent texel, an opaque paper shown mirrored, line art (clear but for lines, some soft),
    // a 1 x 1 dim sprite and an opaque panel with a translucent badge over it.
    auto screen = picture(64, 36, [](int x, int y) { return Rgba8{uint8_t(x * 4), uint8_t(y * 7), 90, 255}; });
    auto frame = picture(90, 60, [](int x, int y) {
        const int dx = std::min(x, 89 - x), dy = std::min(y, 59 - y);
        if (dx + dy < 6 || (x >= 60 && x < 75 && y >= 15 && y < 30)) return Rgba8{0, 0, 0, 0};
        if (x == 80 && y == 45) return Rgba8{200, 10, 10, 128};
        return Rgba8{uint8_t(120 + x), 80, uint8_t(y * 3), 255};
    });
    auto paper = picture(80, 50, [](int x, int y) {
        if (x == 10 && y == 10) return Rgba8{10, 200, 10, 90};
        if (x == 40) return Rgba8{0, 0, 0, 0};
        return Rgba8{uint8_t(x * 3), uint8_t(250 - y), uint8_t(x ^ y), 255};
    });
    auto line = picture(80, 50, [](int x, int y) {
        if (x % 13 == 0 || y % 11 == 0) return Rgba8{0, 0, 0, 255};
        if (x % 13 == 1) return Rgba8{0, 0, 0, 100};
        return Rgba8{0, 0, 0, 0};
    });
    auto dot = picture(1, 1, [](int, int) { return Rgba8{255, 255, 255, 255}; });
    auto panel = picture(40, 30, [](int x, int y) { return Rgba8{uint8_t(x * 6), 200, uint8_t(y * 8), 255}; });
    auto badge = picture(10, 10, [](int x, int y) { return Rgba8{255, uint8_t(x * 20), 0, uint8_t(y * 25)}; });

    cb::Camera cam;
    cam.setScreenSize(kW, kH);
    cb::DamageTracker tracker;
    Target partial, full, reference;
    reference.frame.setSkipCovered(false);
    // A pulse of the framed picture, then a popup's dim and panel pulsing over it while the line
    // art moves under the dim, then the popup gone.
    const float pulse[] = {1.0f, 1.04f, 1.09f, 1.03f, 0.98f, 1.0f,  1.0f, 1.0f, 1.06f,
                           1.1f, 1.02f, 1.0f,  1.0f,  1.0f,  1.05f, 1.0f, 1.0f};
    for (int f = 0; f < int(std::size(pulse)); ++f) {
        const float k = pulse[f];
        const bool popup = f >= 6 && f <= 12;
        const float kFrame = popup ? 1.0f : k, kPanel = popup ? k : 1.0f;
        const float lineX = (f == 9 || f == 10) ? 40.0f + f : 0.0f;
        std::vector<cb::DrawCommand> commands = {
            quad(screen.get(), 0, 0, 1920, 1080, 1),
            quad(frame.get(), -60, 20, 1400, 880, kFrame),
            quad(paper.get(), -360, 20, 600, 720, kFrame, cb::Color::white(), {1, 0, -1, 1}),
            quad(line.get(), -60 + lineX, 20, 1200, 720, kFrame),
            quad(nullptr, 800, -400, 200, 160, 1, {0.2f, 0.6f, 0.3f, 1}),
        };
        if (popup) {
            commands.push_back(quad(dot.get(), 0, 0, 1920, 1080, 1, {0, 0, 0, 0.45f}));
            commands.push_back(quad(panel.get(), 100, -50, 1000, 700, kPanel));
            commands.push_back(quad(badge.get(), 300, 100, 300, 300, kPanel));
        }
        const cb::Damage damage = tracker.update(cam, commands);
        partial.frame.draw(partial.canvas, cam, commands, damage, kW, kH);
        full.frame.draw(full.canvas, cam, commands, cb::Damage::whole(), kW, kH);
        reference.frame.forgetKeptPictures();
        reference.frame.draw(reference.canvas, cam, commands, cb::Damage::whole(), kW, kH);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < reference.px.size(); ++i)
            if (partial.px[i] != reference.px[i] || full.px[i] != reference.px[i]) {
                if (!differ) first = i;
                ++differ;
            }
        EXPECT_EQ(differ, 0u) << "frame " << f << ": first at x " << (first / 4) % kW << ", y " << (first / 4) / kW;
    }
    EXPECT_LT(partial.frame.commandsDrawn(), reference.frame.commandsDrawn()) << "the covered pictures were not drawn";
}

// A picture at its own size over the top-left tiles, one of whose rows is opaque only up to the
// first tile's last column: that tile is not covered, and shows what lies under that texel; the
// tiles below it are.
TEST(SoftFrame, ATexelShortOfOpaqueAtATilesEdgeLeavesItUncovered) {
    auto ground = picture(32, 32, [](int x, int y) { return Rgba8{uint8_t(x * 8), uint8_t(y * 8), 200, 255}; });
    auto top = picture(300, 300, [](int x, int y) {
        return (x >= 127 && y == 270) ? Rgba8{255, 0, 0, 100} : Rgba8{uint8_t(x), uint8_t(y), 40, 255};
    });
    cb::Camera cam;
    cam.setScreenSize(1920, 1080);
    // One world unit to a pixel: the window's top-left pixel starts at (-960, 540).
    const std::vector<cb::DrawCommand> commands = {quad(ground.get(), 0, 0, 1920, 1080, 1),
                                                   quad(top.get(), -960 + 150, 540 - 150, 300, 300, 1)};
    Target skipping(1920, 1080), reference(1920, 1080);
    reference.frame.setSkipCovered(false);
    skipping.frame.draw(skipping.canvas, cam, commands, cb::Damage::whole(), 1920, 1080);
    reference.frame.draw(reference.canvas, cam, commands, cb::Damage::whole(), 1920, 1080);
    const size_t at = (size_t(29) * 1920 + 127) * 4;  // texel (127, 270) counted from the bottom
    EXPECT_EQ(skipping.px[at + 2], reference.px[at + 2]);
    EXPECT_EQ(skipping.px, reference.px);
    EXPECT_LT(skipping.frame.commandsDrawn(), reference.frame.commandsDrawn()) << "the covered tiles skip the ground";
}

}  // namespace
