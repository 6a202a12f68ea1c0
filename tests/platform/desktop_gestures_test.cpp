// Mouse gestures as two touches: the wheel pinches about the pointer, a right-button drag pans.
// First the touches themselves, then the play screen zooming and panning from them unchanged.
#include <gtest/gtest.h>

#include "paper/PlayMgr.h"
#include "engine/DesktopGestures.h"
#include "scene/AppScene.h"
#include "screens/AppTestSupport.h"
#include "testing/HeadlessBackend.h"

namespace {

float spread(const cb::Input& in) { return (in.touch(1).position - in.touch(0).position).length(); }

TEST(DesktopGestures, AWheelStepIsAPinchThatGrowsOnTheNextFrameAndLiftsWhenTheWheelRests) {
    cb::Input in;
    cb::DesktopGestures g;
    g.wheel(in, 1, {400, 300}, 1280, 720);
    g.endOfFrame(in);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).phase, cb::TouchPhase::Began);
    using G = cb::DesktopGestures;
    const float d0 = spread(in);
    EXPECT_NEAR(d0 * d0, G::kWheelStartSquared, 1.0f);
    EXPECT_FLOAT_EQ((in.touch(0).position + in.touch(1).position).x * 0.5f, 400.0f);  // about the pointer

    g.endOfFrame(in);
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, cb::TouchPhase::Moved);
    EXPECT_NEAR(spread(in) * spread(in), G::kWheelStartSquared + G::kWheelSquaredStep, 1.0f);

    g.wheel(in, -2, {400, 300}, 1280, 720);  // the other way, two steps
    g.endOfFrame(in);
    in.beginFrame();
    EXPECT_NEAR(spread(in) * spread(in), G::kWheelStartSquared - G::kWheelSquaredStep, 1.0f);

    for (int f = 0; f <= cb::DesktopGestures::kWheelIdleFrames; ++f) {
        EXPECT_TRUE(g.pinching());
        g.endOfFrame(in);
        in.beginFrame();
    }
    EXPECT_FALSE(g.pinching());
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).phase, cb::TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(DesktopGestures, ARightDragMovesTwoFingersTogether) {
    cb::Input in;
    cb::DesktopGestures g;
    g.rightDown(in, {500, 400});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    g.rightMove(in, {560, 370});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).deltaPosition, cb::Vec2(60, -30));
    EXPECT_EQ(in.touch(1).deltaPosition, cb::Vec2(60, -30));
    g.rightUp(in, {560, 370});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, cb::TouchPhase::Ended);
    EXPECT_FALSE(g.panning());
}

class GesturesOnPaper : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        cb::Engine::shutdown();
        apptest::resetGlobals(cb::SystemLanguage::English);
        cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1280, 720), {.fixedFrameMs = 16.6667});
        scene::buildAppScene(e, 0, {.sketch = 4});
        step(8);
        ASSERT_TRUE(isActive("PlayScreen"));
    }
    PlayMgr& play() { return ctr<PlayMgr>("PlayScreen"); }
    // Runs frames with the gesture synthesiser as a backend would.
    void frames(cb::DesktopGestures& g, int n) {
        for (int i = 0; i < n; ++i) {
            g.endOfFrame(engine().input());
            step();
        }
    }
};

TEST_F(GesturesOnPaper, TheWheelZoomsThePaperAndARightDragPansItUnderThePointer) {
    cb::DesktopGestures g;
    cb::Vec3 centre = engine().camera().worldToScreen(play().riPaper->transform().position());
    for (int notch = 0; notch < 4; ++notch) {
        g.wheel(engine().input(), 1, {centre.x, centre.y}, 1280, 720);
        frames(g, 2);
    }
    frames(g, cb::DesktopGestures::kWheelIdleFrames + 2);
    const float zoom = play().riPaper->transform().localScale().x;
    EXPECT_GT(zoom, 1.2f);
    EXPECT_LE(zoom, 3.0f);
    EXPECT_EQ(play().riLine->transform().localScale().x, zoom);

    // Wait out the two-finger time-out, then pan 100 screen pixels to the right.
    frames(g, 20);
    const cb::Vec3 before = play().riPaper->transform().position();
    g.rightDown(engine().input(), {640, 360});
    frames(g, 1);
    for (int k = 1; k <= 10; ++k) {
        g.rightMove(engine().input(), {640.0f + 10.0f * k, 360});
        frames(g, 1);
    }
    g.rightUp(engine().input(), {740, 360});
    frames(g, 2);
    const cb::Vec3 after = play().riPaper->transform().position();
    const float unitsPerPixel = 1.0f / engine().camera().pixelsPerUnit().x;
    // The paper follows the fingers on screen; the drag's first step only takes the fingers' place.
    EXPECT_NEAR(after.x - before.x, 90.0f * unitsPerPixel, 0.5f);
    EXPECT_NEAR(after.y, before.y, 0.5f);
}

// Every notch counts: each is the same zoom step (1/8), however many arrive in one frame, and a
// quick run of 25 notches takes the paper from 3x all the way down to 1x.
TEST_F(GesturesOnPaper, EveryWheelNotchIsTheSameZoomStep) {
    cb::DesktopGestures g;
    cb::Vec3 centre = engine().camera().worldToScreen(play().riPaper->transform().position());
    const cb::Vec2 at{centre.x, centre.y};
    auto zoom = [&] { return play().riPaper->transform().localScale().x; };
    for (int i = 0; i < 8; ++i) g.wheel(engine().input(), 1, at, 1280, 720);  // eight in one frame
    frames(g, 3);
    EXPECT_NEAR(zoom(), 2.0f, 1e-3f);
    for (int i = 0; i < 4; ++i) {
        g.wheel(engine().input(), 1, at, 1280, 720);
        frames(g, 1);
    }
    EXPECT_NEAR(zoom(), 2.5f, 1e-3f);
    for (int i = 0; i < 8; ++i) g.wheel(engine().input(), 1, at, 1280, 720);
    frames(g, cb::DesktopGestures::kWheelIdleFrames + 30);  // capped at 3; the fingers lift
    EXPECT_EQ(zoom(), 3.0f);

    for (int k = 0; k < 25; ++k) {
        g.wheel(engine().input(), -1, at, 1280, 720);
        if (k % 3 == 2) frames(g, 1);  // three notches a frame
    }
    frames(g, 3);
    EXPECT_EQ(zoom(), 1.0f) << "notches lost on the way down";
}

}  // namespace
