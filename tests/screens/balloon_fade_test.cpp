// The message balloon's two seconds and replacement; the fade's 34 frames each way.
#include <gtest/gtest.h>

#include "core/TimeCtr.h"
#include "scene/Overlays.h"
#include "scene/SceneKit.h"
#include "screens/AppTestSupport.h"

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
