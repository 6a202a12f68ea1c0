// Texts as the offscreen renderer lays them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/G_Data.h"
#include "engine/Engine.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/SceneKit.h"

namespace {

namespace fs = std::filesystem;

TEST(TextLineBreaks, CrLfAndLoneCrAreOneBreak) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\r\nb", "a\nb"},   {"a\nb", "a\nb"},   {"a\rb", "a\nb"}, {"a\r\n\r\nb", "a\n\nb"},
                 {"a\n\rb", "a\n\nb"}, {"end\r", "end\n"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(cb::withPlainLineBreaks(c.in), c.out) << c.in;
}

// The no-advert message has a CR LF between its two sentences: drawn, it takes two lines, the
// same pixels as with a plain LF.
TEST(TextLineBreaks, ACrLfMessageRendersAsTwoLines) {
    cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    G_Data::ResetForTest();
    cb::Engine& engine = cb::Engine::create(cb::createSdlBackend({.offscreen = true, .width = 640, .height = 360}),
                                            {.fixedFrameMs = 16.6667});
    cb::SceneObject& canvas = scene::makeCanvas(engine);
    cb::Text& text = scene::makeText(canvas, "Msg", "", {0, 0}, {1600, 600}, 60, cb::Color::white());
    // The process id in the name keeps test runs going on side by side from overwriting each
    // other's picture.
    const fs::path file = fs::temp_directory_path() / ("cb_text_" + std::to_string(::getpid()) + ".png");
    // Draws one text on the shared label and reads the picture back through a PNG file, which each
    // call overwrites. Returns all the pixels and the number of rows that hold ink.
    auto shoot = [&](const std::string& s) {
        text.setText(s);
        engine.render();
        std::string err;
        EXPECT_TRUE(engine.backend().screenshot(file.string(), &err)) << err;
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        cb::png::Image shot;
        EXPECT_TRUE(cb::png::decode(bytes, shot, &err)) << err;
        int inkRows = 0;
        for (int y = 0; y < shot.height; ++y) {
            bool ink = false;
            // The text is white, so the red byte alone tells ink from ground; a row is left at its
            // first inked pixel.
            for (int x = 0; x < shot.width && !ink; ++x) ink = shot.rgba[(size_t(y) * shot.width + x) * 4] > 128;
            inkRows += ink;
        }
        return std::pair{shot.rgba, inkRows};
    };
    const auto crlf = shoot("There are no advertisements to send.\r\nPlease try again in a few minutes.");
    const auto lf = shoot("There are no advertisements to send.\nPlease try again in a few minutes.");
    const auto one = shoot("There are no advertisements to send.");
    EXPECT_TRUE(crlf.first == lf.first) << "a CR LF pair drawn differently from one line break";
    EXPECT_GT(one.second, 10) << "nothing drawn";
    // Multiplying before the integer division keeps the factor at two and a half: 20 rows for one
    // line give a limit of 50, which two lines (about 40) pass and three (about 60) do not.
    EXPECT_LT(crlf.second, one.second * 5 / 2) << "more than two lines' worth of rows";
    // With an error code, a failed removal does not throw, so the engine is still shut down and
    // the globals reset.
    std::error_code ec;
    fs::remove(file, ec);
    cb::Engine::shutdown();
    G_Data::ResetForTest();
}

}  // namespace
