// The check scene end to end: an offscreen render with pixels checked where the picture, the
// text and the button are, taps on the button, and the colorbook binary's options, scripts and
// exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/EngineTestSupport.h"
#include "codecs/Json.h"
#include "codecs/Png.h"
#include "testing/ScriptPlayer.h"
#include "ui/Text.h"
#include "platform/sdl/SdlBackend.h"
#include "support/CheckScene.h"

using namespace cb;
using enginetest::runColorbook;
using enginetest::RunResult;
using enginetest::TempDir;

namespace {

struct Picture {
    png::Image img;
    const uint8_t* at(int x, int y) const { return &img.rgba[(size_t(y) * img.width + x) * 4]; }
    // Pixels whose r+g+b is below `limit` inside [x0, x1) x [y0, y1) (window pixels, top-left origin).
    int darkIn(int x0, int y0, int x1, int y1, int limit = 400) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = at(x, y);
                if (p[0] + p[1] + p[2] < limit) ++n;
            }
        return n;
    }
};

void expectColour(const uint8_t* p, int r, int g, int b, int tol, const char* where) {
    EXPECT_NEAR(p[0], r, tol) << where;
    EXPECT_NEAR(p[1], g, tol) << where;
    EXPECT_NEAR(p[2], b, tol) << where;
}

// Window pixel (top-left origin) of a world point on a 1280 x 720 picture: 2/3 pixel per unit.
int px(float worldX) { return int((worldX + 960.0f) * 2.0f / 3.0f); }
int py(float worldY) { return int((540.0f - worldY) * 2.0f / 3.0f); }

// Background (0.99, 0.96, 0.89), button (0.98, 0.55, 0.45), text (0.25, 0.2, 0.35).
void checkPicture(const Picture& pic) {
    ASSERT_EQ(pic.img.width, 1280);
    ASSERT_EQ(pic.img.height, 720);
    // The picture: a disc of radius 210 units about (-420, 60). Its colours sum to about 1.65,
    // far darker in sum than the background, and it is opaque well inside its edge.
    for (auto [dx, dy] : {std::pair{0, 0}, {100, 0}, {-100, 0}, {0, 100}, {0, -100}, {140, 140}}) {
        const uint8_t* p = pic.at(px(-420.0f + dx), py(60.0f + dy));
        EXPECT_LT(p[0] + p[1] + p[2], 600) << "inside the disc at " << dx << "," << dy;
    }
    // The corners of the picture's square are transparent: the background shows.
    expectColour(pic.at(px(-420 + 200), py(60 + 200)), 252, 245, 227, 3, "corner of the image");
    expectColour(pic.at(px(-420 - 200), py(60 - 200)), 252, 245, 227, 3, "corner of the image");
    // The text: dark strokes inside its rectangle (900 x 220 about (360, 200)), none above it.
    int inText = pic.darkIn(px(360 - 450), py(200 + 110), px(360 + 450), py(200 - 110));
    EXPECT_GT(inText, 1000) << "the two lines of text";
    int aboveText = pic.darkIn(px(360 - 450), py(520), px(360 + 450), py(330));
    EXPECT_EQ(aboveText, 0);
    // The left half of the text rectangle holds the start of both lines, so it is not empty either.
    EXPECT_GT(pic.darkIn(px(360 - 450), py(310), px(360), py(90)), 300);
    // The button, clear of its label.
    expectColour(pic.at(px(360 - 190), py(-200 + 50)), 250, 140, 115, 4, "button face");
    expectColour(pic.at(px(360 - 190), py(-200 + 80)), 252, 245, 227, 3, "above the button");
}

}  // namespace

TEST(CheckScene, OffscreenRenderShowsThePictureTheTextAndTheButton) {
    enginetest::CheckAssets assets;
    ASSERT_TRUE(assets.hasFont()) << "the build copies the text font into the assets";
    Resources::setRoot(assets.root());
    Application::resetForTest();
    Engine& engine = Engine::create(createSdlBackend({.offscreen = true, .width = 1280, .height = 720}),
                                    {.fixedFrameMs = 1000.0 / 60});
    scene::buildCheckScene(engine);
    for (int i = 0; i < 3; ++i) engine.step();
    engine.render();
    TempDir dir;
    std::string err;
    ASSERT_TRUE(engine.backend().screenshot(dir.file("check.png"), &err)) << err;
    Engine::shutdown();

    auto bytes = enginetest::readFile(dir.file("check.png"));
    // Also kept beside the tests for a person to look at.
    enginetest::writeFile("test-renders/check_scene.png", bytes);
    Picture pic;
    ASSERT_TRUE(png::decode(bytes, pic.img, &err)) << err;
    checkPicture(pic);
}

class CheckSceneHeadless : public enginetest::EngineFixture {};

TEST_F(CheckSceneHeadless, EveryTapCountsAndPlaysTheClick) {
    scene::buildCheckScene(engine());
    engine().step();
    SceneObject* count = engine().findActive("CheckCount");
    SceneObject* button = engine().findActive("CheckButton");
    ASSERT_TRUE(count && button);
    EXPECT_EQ(count->getComponent<Text>()->text(), "0");
    Vec2 at = screenOf(button->transform().worldRectCenter());
    for (int i = 1; i <= 2; ++i) {
        engine().input().fingerDown(0, at);
        engine().step();
        engine().input().fingerUp(0, at);
        engine().step();
        EXPECT_EQ(count->getComponent<Text>()->text(), std::to_string(i));
    }
    int plays = 0;
    for (const auto& e : backend().recorder().events())
        if (e.what == "play" && e.clip == "Sound/ButtonClick") ++plays;
    EXPECT_EQ(plays, 2);

    // A press beside the button counts nothing.
    engine().input().fingerDown(0, at + Vec2{400, 0});
    engine().step();
    engine().input().fingerUp(0, at + Vec2{400, 0});
    engine().step();
    EXPECT_EQ(count->getComponent<Text>()->text(), "2");
}

// The script player drives the check scene on the offscreen renderer as `colorbook --script` does.
TEST(CheckScene, ScriptTapsTheButtonTwiceDumpsTheSceneAndWritesAScreenshot) {
    enginetest::CheckAssets assets;
    ASSERT_TRUE(assets.hasFont());
    Resources::setRoot(assets.root());
    Application::resetForTest();
    TempDir dir;
    auto player = ScriptPlayer::fromText(
        "frames 2\n"
        "tap @CheckButton\n"
        "tap @CheckButton   # twice\n"
        "frames 1\n"
        "dump " +
            dir.file("scene.json") +
            "\n"
            "screenshot " +
            dir.file("shot.png") + "\n",
        "taps.txt");
    Engine& engine = Engine::create(createSdlBackend({.offscreen = true, .width = 1280, .height = 720}),
                                    {.fixedFrameMs = 1000.0 / 60});
    scene::buildCheckScene(engine);
    engine.run([&] { player.beforeFrame(engine); });
    EXPECT_TRUE(player.finished());
    auto* device = dynamic_cast<RecordingAudioDevice*>(&engine.audio());
    ASSERT_NE(device, nullptr) << "offscreen runs are silent and record what they play";
    int plays = 0;
    for (const auto& e : device->events()) plays += e.what == "play" && e.clip == "Sound/ButtonClick";
    EXPECT_EQ(plays, 2);
    Engine::shutdown();

    Json scene = Json::parse(enginetest::readText(dir.file("scene.json")));
    const Json* counter = nullptr;
    for (const Json& o : scene)
        if (o["name"] == "CheckCount") counter = &o;
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ((*counter)["text"], "2");
    EXPECT_EQ((*counter)["activeInHierarchy"], true);
    EXPECT_EQ((*counter)["path"], "Canvas/CheckCount");
    // Its screen rectangle: 600 x 80 units about (360, -20), window pixels from the top-left.
    EXPECT_EQ((*counter)["rect"], Json::parse("[680, 347, 400, 53]"));

    Picture pic;
    std::string err;
    ASSERT_TRUE(png::decode(enginetest::readFile(dir.file("shot.png")), pic.img, &err)) << err;
    checkPicture(pic);
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png.tmp")));
}

TEST(Colorbook, BadOptionsPrintUsageAndExitWithTwo) {
    TempDir dir;
    const char* cases[] = {"--bogus", "--size 10x10", "--size 1280by720", "--frame-ms 0", "--frame-ms abc", "--lang fr",
                           "--script", "--sketch 13", "--frames -3", "extra",
                           // Sizes out of range: none may wrap around to a size that fits.
                           "--size 4294968576x720", "--size 1280x4294967296", "--size 99999999999999999999x720",
                           "--size -1280x720", "--size +1280x720", "--size 1280x720x", "--size 8193x720", "--size 0x0",
                           "--size x720"};
    for (const char* args : cases) {
        RunResult r = runColorbook(dir, std::string("--offscreen ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: colorbook"), std::string::npos) << args << "\n" << r.err;
    }
}

TEST(Colorbook, BadScriptLinesNameTheFileAndLineAndExitWithTwo) {
    TempDir dir;
    struct Case {
        const char* script;
        const char* where;
    };
    const Case cases[] = {
        {"frames 1\n# fine\ntap 10\n", "bad.txt:3:"},
        {"frames 1\nfly away\n", "bad.txt:2:"},
    };
    for (const Case& c : cases) {
        enginetest::writeText(dir.file("bad.txt"), c.script);
        RunResult r = runColorbook(dir, "--offscreen --script bad.txt");
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    RunResult missing = runColorbook(dir, "--offscreen --script no-such-script.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no-such-script.txt"), std::string::npos) << missing.err;

    // What is not a script file is refused before it is read: a folder, a device that never ends,
    // a file larger than a script may be.
    std::filesystem::create_directory(dir.file("a-folder"));
    enginetest::writeText(dir.file("huge.txt"), std::string(ScriptPlayer::kMaxScriptBytes + 1, '#'));
    const std::pair<const char*, const char*> refused[] = {
        {"a-folder", "is a folder"}, {"/dev/zero", "not a regular file"}, {"huge.txt", "more than"}};
    for (const auto& [path, why] : refused) {
        RunResult r = runColorbook(dir, std::string("--offscreen --script ") + path);
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_NE(r.err.find(why), std::string::npos) << path << "\n" << r.err;
    }
}

TEST(Colorbook, MissingAssetRootIsOneLineNamingThePathAndTheRoot) {
    TempDir dir;
    const std::string root = dir.file("no-assets-here");
    enginetest::writeText(dir.file("s.txt"), "frames 1\n");
    RunResult r = runColorbook(dir, "--offscreen --assets '" + root + "' --script s.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("asset root: " + root), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("resource \""), std::string::npos) << r.err;
}

TEST(Colorbook, VersionAndHelp) {
    TempDir dir;
    RunResult v = runColorbook(dir, "--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("colorbook ", 0), 0u) << v.out;
    EXPECT_TRUE(v.err.empty());
    RunResult h = runColorbook(dir, "--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("--script FILE"), std::string::npos);
}

// Without a display the app says so and renders offscreen. A display that is named but does not
// answer gets no silent offscreen run: the start is tried again with the display's driver named,
// then reported with SDL's reason and status 1, and nothing is written.
TEST(Colorbook, NoDisplayFallsBackOffscreenButANamedDisplayMustOpen) {
    const std::string args = "--frames 2 --size 64x64 --ads off --assets '" CB_TEST_ASSET_DIR "'";
    // Asking the system for a display leaves a few of its client library's allocations until
    // exit; leak checks of our own code run elsewhere.
    const std::string noLeaks = " ASAN_OPTIONS=detect_leaks=0";
    {
        TempDir dir;
        RunResult r = runColorbook(dir, args, "env -u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("colorbook: no display available, rendering offscreen\n"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "colorbook-offscreen.png"));
    }
    struct Case {
        std::string env;
        std::vector<std::string> said;  // in this order
    };
    // Display numbers no server here takes (servers pick theirs from the lowest free one).
    for (const Case& c : {Case{"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:64999" + noLeaks,
                               {"colorbook: cannot open a window on the display (DISPLAY=:64999): ",
                                "no display available: ", "; x11: no display available: "}},
                          Case{"env -u SDL_VIDEODRIVER WAYLAND_DISPLAY=cb-no-such-display DISPLAY=:64998" + noLeaks,
                               {"(WAYLAND_DISPLAY=cb-no-such-display, DISPLAY=:64998): ",
                                "; wayland: no display available: ", "; x11: no display available: "}},
                          // A driver the person chose is the one tried, once.
                          Case{"env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 DISPLAY=:64997" + noLeaks,
                               {"(DISPLAY=:64997): no display available: "}}}) {
        TempDir dir;
        RunResult r = runColorbook(dir, args, c.env);
        EXPECT_EQ(r.status, 1) << c.env << ": " << r.err;
        size_t at = 0;
        for (const std::string& part : c.said) {
            at = r.err.find(part, at);
            ASSERT_NE(at, std::string::npos) << c.env << ": no \"" << part << "\" in order in: " << r.err;
        }
        // One message of ours (the display's client libraries may add lines of their own).
        EXPECT_EQ(r.err.find("colorbook: "), r.err.rfind("colorbook: ")) << r.err;
        EXPECT_EQ(r.err.find("rendering offscreen"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(": ;"), std::string::npos) << "an empty reason: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "colorbook-offscreen.png")) << c.env;
    }
}
