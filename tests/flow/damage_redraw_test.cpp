// Frames that draw only what changed: the whole app on the offscreen software renderer, drawing
// every frame's damage into one picture as a window does; after each scripted step the picture is
// compared with a full redraw of the same frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "menus/Play_MenuPaletteBox.h"
#include "codecs/Png.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/PlayScene.h"
#include "screens/AppTestSupport.h"

namespace {

using apptest::AppFixture;

namespace fs = std::filesystem;

class DamageRedraw : public AppFixture {
protected:
    std::unique_ptr<cb::Backend> makeBackend() override {
        return cb::createSdlBackend({.offscreen = true, .width = 960, .height = 540, .drawEveryFrame = true});
    }

    std::vector<uint8_t> picture(const std::string& name) {
        std::string err;
        const std::string path = (work() / (name + ".png")).string();
        EXPECT_TRUE(engine().backend().screenshot(path, &err)) << err;
        cb::png::Image img;
        EXPECT_TRUE(cb::png::decode(apptest::readFile(path), img, &err)) << err;
        return img.rgba;
    }

    // Steps `frames` frames, counting those that repainted only part of the window.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            step();
            const cb::Damage& d = engine().lastDamage();
            if (!d.full && !d.rects.empty()) ++partialFrames_;
        }
    }

    // The picture the partial redraws built equals a full redraw of this frame.
    void expectSameAsFullRedraw(const std::string& what) {
        const auto drawn = picture("partial");
        engine().redrawAll();
        engine().render();
        ASSERT_TRUE(engine().lastDamage().full);
        const auto full = picture("full");
        ASSERT_EQ(drawn.size(), full.size());
        size_t differ = 0, first = drawn.size();
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] != full[i]) {
                ++differ;
                first = std::min(first, i);
            }
        EXPECT_EQ(differ, 0u) << what << ": the first differing pixel is at x " << (first / 4) % 960 << ", y "
                              << (first / 4) / 960;
    }

    int partialFrames_ = 0;
};

TEST_F(DamageRedraw, EveryStepDrawnInPartsLooksLikeAFullRedraw) {
    run(40);  // the title's entrances and the bobbing start button
    expectSameAsFullRedraw("title");
    const int titlePartial = partialFrames_;
    EXPECT_GT(titlePartial, 10) << "the animations repaint parts of the window";

    // The fade over the bobbing title, and the selection screen coming out of it (the picture
    // under the fade is kept and drawn over).
    tap("StartButton");
    run(10);
    expectSameAsFullRedraw("title fading out");
    for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
    run(10);
    expectSameAsFullRedraw("selection fading in");
    run(30);  // the breathing locks
    expectSameAsFullRedraw("selection");

    tap("PageNext");
    run(4);  // the page change, half way
    expectSameAsFullRedraw("page change");
    run(40);
    tap("PagePrev");
    run(40);

    tap("Slot0");
    run(3);  // the detail view pops in
    expectSameAsFullRedraw("detail popup");

    playFromDetail();
    run(10);
    // A drag across the paper: each frame paints a stretch of the stroke.
    const cb::Vec3 a = engine().camera().worldToScreen({scene::kPaperCenterX - 300, scene::kPaperCenterY - 150, 0});
    const cb::Vec3 b = engine().camera().worldToScreen({scene::kPaperCenterX + 300, scene::kPaperCenterY + 150, 0});
    engine().input().fingerDown(0, {a.x, a.y});
    run(1);
    const int beforeDrag = partialFrames_;
    for (int i = 1; i <= 12; ++i) {
        const float t = i / 12.0f;
        engine().input().fingerMove(0, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        run(1);
    }
    expectSameAsFullRedraw("drag, finger down");
    EXPECT_GE(partialFrames_ - beforeDrag, 10) << "the stroke repaints only around itself";
    engine().input().fingerUp(0, {b.x, b.y});
    run(2);
    expectSameAsFullRedraw("drag, released");

    tap("MenuTools");
    run(4);  // the tool box pulses open
    expectSameAsFullRedraw("tool popup");
    run(20);
    // A colour picked: the popup closes over the screen kept under its dim, whose tool button
    // changed colour meanwhile.
    tap("MenuPalette");
    run(10);
    expectSameAsFullRedraw("palette popup");
    const cb::Vec3 w = engine().find("PaletteWheel")->transform().position();
    const auto& s = Play_MenuPaletteBox::kSamplePos[28];  // colour 29
    tapWorld({w.x + float(s[0]) - 515 + 0.5f, w.y + float(s[1]) - 515 + 0.5f});
    ASSERT_FALSE(isActive("Popup"));
    expectSameAsFullRedraw("palette closed by a pick");
    run(10);
    expectSameAsFullRedraw("after the pick");
}

TEST_F(DamageRedraw, AFrameWithNothingChangedDrawsNothing) {
    startToGrid();
    tap("Slot0");
    playFromDetail();
    run(30);
    // The play screen untouched: no animation runs, so frames hand nothing over.
    engine().redrawAll();
    run(1);
    ASSERT_TRUE(engine().lastDamage().full);
    for (int i = 0; i < 20; ++i) {
        run(1);
        EXPECT_TRUE(engine().lastDamage().empty()) << "frame " << i;
    }
}

// The screenshot tours played on a window-like offscreen picture (every frame draws its damage):
// wherever a tour takes a picture, the picture built in parts equals a full redraw.
class TourDrawnInParts : public DamageRedraw {
protected:
    void playTour(const std::string& file, cb::AdMode ads, cb::SystemLanguage lang) {
        if (cb::Engine::exists()) cb::Engine::shutdown();
        apptest::resetGlobals(lang);
        // Each tour starts in an empty folder, as its heading asks.
        fs::remove_all(work() / "SaveData");
        fs::remove_all(work() / "SaveSketch");
        cb::AdSettings::current().applyMode(ads);
        cb::Engine& e = cb::Engine::create(makeBackend(), engineOptions());
        scene::buildAppScene(e, 0, {});
        std::string text = cbtest::readText(std::string(CB_TEST_SOURCE_DIR) + "/docs/tour/" + file);
        // The tour's pictures go to numbered files in the test's folder.
        std::string script;
        std::istringstream lines(text);
        int shots = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("screenshot ", 0) == 0) line = "screenshot " + file + std::to_string(shots++) + ".png";
            // The pictures a tour drops are named from the repository's root.
            if (line.rfind("drop ", 0) == 0) line = "drop " + std::string(CB_TEST_SOURCE_DIR) + "/" + line.substr(5);
            script += line + "\n";
        }
        script += "frames 1\n";  // the last picture is checked before the run ends
        cb::ScriptPlayer player = cb::ScriptPlayer::fromText(script, file);
        int checked = 0;
        for (long frame = 0; !player.finished() && frame < 100000; ++frame) {
            player.beforeFrame(engine());
            if (fs::exists(work() / (file + std::to_string(checked) + ".png"))) {
                expectSameAsFullRedraw(file + " picture " + std::to_string(checked));
                ++checked;
            }
            if (player.finished()) break;
            step();
        }
        EXPECT_EQ(checked, shots) << file;
    }
};

// One test per tour, so the tours run side by side.
struct Tour {
    const char* file;
    cb::AdMode ads;
    cb::SystemLanguage lang;
};

void PrintTo(const Tour& t, std::ostream* os) { *os << t.file; }

class EveryTour : public TourDrawnInParts, public ::testing::WithParamInterface<Tour> {};

TEST_P(EveryTour, PicturesLookLikeAFullRedraw) {
    const Tour& t = GetParam();
    playTour(t.file, t.ads, t.lang);
}

INSTANTIATE_TEST_SUITE_P(TourDrawnInParts, EveryTour,
                         ::testing::Values(Tour{"tour_en.txt", cb::AdMode::Off, cb::SystemLanguage::English},
                                           Tour{"tour_ko.txt", cb::AdMode::Off, cb::SystemLanguage::Korean},
                                           Tour{"tour_ads.txt", cb::AdMode::Fill, cb::SystemLanguage::English},
                                           Tour{"tour_own.txt", cb::AdMode::Off, cb::SystemLanguage::English},
                                           Tour{"tour_own_ko.txt", cb::AdMode::Off, cb::SystemLanguage::Korean}),
                         [](const ::testing::TestParamInfo<Tour>& info) {
                             const std::string file = info.param.file;  // tour_<name>.txt
                             return file.substr(5, file.find('.') - 5);
                         });

}  // namespace
