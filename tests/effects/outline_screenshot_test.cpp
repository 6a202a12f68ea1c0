#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/G_Data.h"
#include "effects/ImgOutLine.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/SceneKit.h"

namespace {

namespace fs = std::filesystem;

struct Px {
    uint8_t r, g, b, a;
};

// An outlined image drawn by the offscreen renderer, read back from a screenshot.
class OutlineShot : public ::testing::Test {
protected:
    void SetUp() override {
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        G_Data::ResetForTest();
        engine = &cb::Engine::create(cb::createSdlBackend({.offscreen = true, .width = 640, .height = 360}),
                                     {.fixedFrameMs = 16.6667});
        file = fs::temp_directory_path() /
               ("cb_outline_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    }
    void TearDown() override {
        cb::Engine::shutdown();
        G_Data::ResetForTest();
        std::error_code ec;
        fs::remove(file, ec);
    }
    // Renders, takes a screenshot and decodes it.
    void Shoot() {
        engine->render();
        std::string err;
        ASSERT_TRUE(engine->backend().screenshot(file.string(), &err)) << err;
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(cb::png::decode(bytes, shot, &err)) << err;
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 360);
    }
    // x from the left, y from the top.
    Px At(int x, int y) const {
        const uint8_t* p = &shot.rgba[(size_t(y) * shot.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static bool IsGreen(Px p) { return p.g > 200 && p.r < 40 && p.b < 40; }
    static bool IsRed(Px p) { return p.r > 200 && p.g < 40 && p.b < 40; }
    static bool IsBlack(Px p) { return p.r < 20 && p.g < 20 && p.b < 20; }

    cb::Engine* engine = nullptr;
    fs::path file;
    cb::png::Image shot;
};

TEST_F(OutlineShot, OutlineSurroundsTheOpaquePixels) {
    // 50 x 50 texture, an opaque red 30 x 30 square in the middle, drawn at one texel per pixel
    // (150 world units at 640 x 360 are 50 pixels): the square covers pixels 305..334 across and
    // 165..194 down.
    auto tex = std::make_shared<cb::Texture>(50, 50);
    tex->fill(cb::Color::clear());
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x) tex->setPixel(x, y, {1, 0, 0, 1});
    tex->upload();
    cb::SceneObject& canvas = scene::makeCanvas(*engine);
    canvas.setActive(false);
    cb::SceneObject& o = scene::makeNode(canvas, "Star", {0, 0}, {150, 150});
    cb::Image& img = o.addComponent<cb::Image>();
    img.setSprite(cb::Sprite::fromTexture(tex));
    auto& outline = o.addComponent<ImgOutLine>(cb::Color(0, 1, 0, 1), 4, true);
    canvas.setActive(true);
    engine->step();
    Shoot();

    EXPECT_TRUE(IsRed(At(320, 180)));
    EXPECT_TRUE(IsRed(At(305, 165)));
    // Two pixels outside each side: outline.
    EXPECT_TRUE(IsGreen(At(320, 163)));
    EXPECT_TRUE(IsGreen(At(320, 196)));
    EXPECT_TRUE(IsGreen(At(303, 180)));
    EXPECT_TRUE(IsGreen(At(336, 180)));
    // Four pixels out is the last outline pixel; six out is background again.
    EXPECT_TRUE(IsGreen(At(320, 161)));
    EXPECT_TRUE(IsBlack(At(320, 159)));
    EXPECT_TRUE(IsBlack(At(297, 180)));
    EXPECT_TRUE(IsBlack(At(342, 180)));
    // Round at the corners: under three pixels out diagonally is outline.
    EXPECT_TRUE(IsGreen(At(303, 163)));
    // The transparent texels inside the rectangle but far from the square stay background.
    EXPECT_TRUE(IsBlack(At(298, 158)));

    // A fading image takes its outline along.
    img.setColor({1, 1, 1, 0.25f});
    engine->step();
    Shoot();
    EXPECT_GT(At(320, 163).g, 20);
    EXPECT_LT(At(320, 163).g, 200);
    img.setColor(cb::Color::white());

    // Switched off: no outline, the image itself unchanged.
    outline.bOutLineRender = false;
    engine->step();
    Shoot();
    EXPECT_TRUE(IsBlack(At(320, 163)));
    EXPECT_TRUE(IsBlack(At(303, 180)));
    EXPECT_TRUE(IsRed(At(320, 180)));
}

}  // namespace
