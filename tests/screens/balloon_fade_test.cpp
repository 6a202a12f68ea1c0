// The message balloon's two seconds and replacement, and its room for texts of two lines; the
// fade's 34 frames each way.
#include <gtest/gtest.h>

#include "core/ScreenText.h"
#include "core/TimeCtr.h"
#include "codecs/Png.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/Overlays.h"
#include "scene/SceneKit.h"
#include "screens/AppTestSupport.h"
#include "testing/HeadlessBackend.h"

namespace {

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::resetGlobals(cb::SystemLanguage::English);
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(), {.fixedFrameMs = 16.6667});
        cb::SceneObject& canvas = scene::makeCanvas(e);
        canvas.setActive(false);
        canvas.addChild("Clock").addComponent<TimeCtr>();
        parts = scene::buildOverlays(canvas);
        canvas.setActive(true);
        for (int i = 0; i < 5; ++i) e.step();  // past the clock's first, long measurement
    }
    void TearDown() override {
        cb::Engine::shutdown();
        apptest::resetGlobals(cb::SystemLanguage::English);
    }
    // Runs frames until `ms` of frame time have been counted.
    void runMs(int64_t ms) {
        int64_t sum = 0;
        while (sum < ms) {
            cb::Engine::get().step();
            sum += G_Data::Instance().nElipsedTime;
        }
    }
    bool shown() const { return parts.balloon->object().activeSelf(); }
    scene::Overlays parts;
};

TEST_F(Overlays, BalloonHidesItselfOnCreationAndAfterTwoSeconds) {
    EXPECT_FALSE(shown());
    ASSERT_NE(parts.balloon->txMsg, nullptr);
    parts.balloon->SetMsg("hello");
    EXPECT_TRUE(shown());
    EXPECT_EQ(parts.balloon->txMsg->text(), "hello");
    // 16 ms a frame: 124 frames are 1984 ms, the 125th reaches 2000.
    for (int i = 0; i < 124; ++i) cb::Engine::get().step();
    EXPECT_EQ(parts.balloon->nTimeCtr, 1984);
    EXPECT_TRUE(shown());
    cb::Engine::get().step();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(parts.balloon->bView);
}

TEST_F(Overlays, ASecondMessageReplacesTheFirstAndGetsItsOwnTwoSeconds) {
    parts.balloon->SetMsg("first");
    runMs(1500);
    parts.balloon->SetMsg("second");
    EXPECT_EQ(parts.balloon->txMsg->text(), "second");
    EXPECT_EQ(parts.balloon->nTimeCtr, 0);
    runMs(1984);  // 124 frames: 16 ms short of the second message's two seconds
    EXPECT_TRUE(shown()) << "the first message's time ran on";
    cb::Engine::get().step();
    EXPECT_FALSE(shown());
}

// The balloon drawn by the offscreen renderer, as a window shows it, over a light blue screen.
struct BalloonOnScreen {
    cb::Vec2 balloonSize;
    int lines = 0;
    // The balloon's dark above and below its text, and beside it on the balloon's middle row,
    // in world units.
    float above = 0, below = 0, beside = 0;
};

BalloonOnScreen showBalloon(int width, int height, cb::SystemLanguage lang, const std::string& text,
                            const std::string& png) {
    apptest::resetGlobals(lang);
    cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    cb::Engine& e = cb::Engine::create(cb::createSdlBackend({.offscreen = true, .width = width, .height = height}),
                                       {.fixedFrameMs = 16.6667});
    cb::SceneObject& canvas = scene::makeCanvas(e);
    canvas.setActive(false);
    canvas.addChild("Clock").addComponent<TimeCtr>();
    scene::makeImage(canvas, "Sky", "", {0, 0}, {1920, 1080}, {0.6f, 0.8f, 1.0f, 1.0f});
    const scene::Overlays parts = scene::buildOverlays(canvas);
    canvas.setActive(true);
    for (int i = 0; i < 5; ++i) e.step();
    parts.balloon->SetMsg(text);
    for (int i = 0; i < 30; ++i) e.step();  // popped up and at rest
    e.render();
    BalloonOnScreen out{parts.balloon->object().transform().sizeDelta(), parts.balloon->LineCount()};
    std::string err;
    EXPECT_TRUE(e.backend().screenshot(png, &err)) << err;
    cb::png::Image img;
    EXPECT_TRUE(cb::png::decode(apptest::readFile(png), img, &err)) << err;
    const float ppu = e.camera().pixelsPerUnit().y;
    cb::Engine::shutdown();
    // The camera's picture, between the bars that letterbox it to 16:9.
    const int x0 = std::max(0, int(std::ceil(img.width / 2.0f - 955 * ppu)));
    const int x1 = std::min(img.width, int(img.width / 2.0f + 955 * ppu));
    auto px = [&](int x, int y) { return &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4]; };
    auto dark = [&](int x, int y) { return px(x, y)[0] < 130 && px(x, y)[2] < 130; };
    auto white = [&](int x, int y) { return px(x, y)[0] > 200 && px(x, y)[1] > 200 && px(x, y)[2] > 200; };
    int balloonTop = img.height, balloonBottom = -1, textTop = img.height, textBottom = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = x0; x < x1; ++x) {
            if (dark(x, y)) balloonTop = std::min(balloonTop, y), balloonBottom = std::max(balloonBottom, y);
            if (white(x, y)) textTop = std::min(textTop, y), textBottom = std::max(textBottom, y);
        }
    EXPECT_LT(balloonTop, textTop) << "no text inside a balloon";
    const int mid = (balloonTop + balloonBottom) / 2;
    int balloonLeft = img.width, textLeft = img.width;
    for (int y = textTop; y <= textBottom; ++y)
        for (int x = x0; x < x1; ++x)
            if (white(x, y)) textLeft = std::min(textLeft, x);
    for (int x = x0; x < x1; ++x)
        if (dark(x, mid)) balloonLeft = std::min(balloonLeft, x);
    out.above = float(textTop - balloonTop) / ppu;
    out.below = float(balloonBottom - textBottom) / ppu;
    out.beside = float(textLeft - balloonLeft) / ppu;
    return out;
}

// A text that sets in two lines gets a taller balloon, so its lines keep as much room from the
// edges as a single line has in the pill; one-line texts keep the pill as it was. At a desktop's
// size and a phone's, in both languages, for the texts of adding a picture and its refusals.
TEST(BalloonLines, TwoLinesGetATallerBalloonOneLineKeepsThePill) {
    cbtest::TempDir dir{"cbballoon"};
    struct Case {
        cb::SystemLanguage lang;
        std::string text;
        int lines;
    };
    const cb::SystemLanguage en = cb::SystemLanguage::English, ko = cb::SystemLanguage::Korean;
    const std::vector<Case> cases = {
        {en, "Drop a PNG or JPEG picture on the window to add it.", 2},
        {ko, "PNG나 JPEG 그림을 창에 끌어다 놓으면 추가돼요.", 2},
        {en, "No lines were found in this picture. Use a drawing or a colouring page with dark lines.", 2},
        {ko, "이 그림에서 선을 찾지 못했어요. 진한 선이 있는 그림이나 색칠 공부 종이를 써 주세요.", 2},
        {en, "This picture is too large (9000 x 6000, 54.0 megapixels; at most 40.0).", 2},
        {en, "This file is not a picture (PNG or JPEG).", 1},
        {ko, "그림 파일(PNG 또는 JPEG)이 아니에요.", 1},
        {en, "Could not remove the picture.", 1},
    };
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1920, 1080}, {844, 390}})
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ": " + c.text);
            const auto got =
                showBalloon(w, h, c.lang, c.text,
                            (dir.path() / ("b" + std::to_string(w) + "_" + std::to_string(i) + ".png")).string());
            EXPECT_EQ(got.lines, c.lines);
            EXPECT_EQ(got.balloonSize, (c.lines == 1 ? cb::Vec2{1000, 150} : cb::Vec2{1080, 210}));
            // A line in the pill has about 44 units above and below it, and two lines in the
            // pill had less than half that.
            EXPECT_GE(got.above, 35) << "the text runs into the balloon's top";
            EXPECT_GE(got.below, 35) << "the text runs into the balloon's bottom";
            EXPECT_GE(got.beside, 60) << "the text runs into the balloon's end";
        }
    apptest::resetGlobals(cb::SystemLanguage::English);
}

TEST_F(Overlays, FadeOutTakes34FramesAndStaysOpaque) {
    FadeInOutCtr& f = *parts.fade;
    EXPECT_FALSE(f.object().activeSelf());
    f.SetFadeOut();
    EXPECT_FLOAT_EQ(f.fFadeAlpha, 0);
    for (int i = 1; i <= 34; ++i) {
        EXPECT_FALSE(f.GetEnd()) << "frame " << i;
        cb::Engine::get().step();
        EXPECT_EQ(f.fFadeAlpha >= 1, i == 34) << "frame " << i;
    }
    EXPECT_TRUE(f.GetEnd());
    EXPECT_TRUE(f.object().activeSelf());
    cb::Engine::get().step();
    EXPECT_GE(f.fFadeAlpha, 1);
    // The overlay is drawn black at that opacity.
    cb::Color c = f.getComponent<cb::Image>()->color();
    EXPECT_EQ(c.r + c.g + c.b, 0);
    EXPECT_FLOAT_EQ(c.a, f.fFadeAlpha);

    // A fade-in from there goes on from opacity 1 and hides the overlay on its 34th frame.
    f.SetFadeIn();
    EXPECT_GE(f.fFadeAlpha, 1);
    for (int i = 1; i <= 34; ++i) {
        EXPECT_TRUE(f.object().activeSelf()) << "frame " << i;
        cb::Engine::get().step();
    }
    EXPECT_FALSE(f.object().activeSelf());
    EXPECT_TRUE(f.GetEnd());
}

TEST_F(Overlays, FadeInFromAnInactiveOverlayStartsOpaque) {
    FadeInOutCtr& f = *parts.fade;
    f.SetFadeIn();
    EXPECT_FLOAT_EQ(f.fFadeAlpha, 1);
    for (int i = 0; i < 33; ++i) cb::Engine::get().step();
    EXPECT_TRUE(f.object().activeSelf());
    cb::Engine::get().step();
    EXPECT_FALSE(f.object().activeSelf());
}

}  // namespace
