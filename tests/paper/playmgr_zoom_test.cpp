// Two-finger zoom and pan of the paper and line layers.
#include <gtest/gtest.h>

#include "paper/PaperTestSupport.h"

using namespace papertest;

class ZoomTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        writeSketch(Map(kW, kH));
        buildScreen();
        openSketch();
        G_Data::Instance().nElipsedTime = 16;
    }
    cb::Transform& paper() { return pm_->riPaper->transform(); }
    void setBoth(float s) {
        paper().setLocalScale({s, s, 1});
        line().setLocalScale({s, s, 1});
    }
    cb::Transform& line() { return pm_->riLine->transform(); }
    float scale() { return paper().localScale().x; }
    void expectLayersTogether() {
        EXPECT_EQ(paper().position(), line().position());
        EXPECT_EQ(paper().localScale(), line().localScale());
    }
    // Two fingers at a and b (screen pixels).
    void down(cb::Vec2 a, cb::Vec2 b) {
        engine_->input().fingerDown(0, a);
        engine_->input().fingerDown(1, b);
        engine_->step();
    }
    void moveBoth(cb::Vec2 a, cb::Vec2 b) {
        engine_->input().fingerMove(0, a);
        engine_->input().fingerMove(1, b);
        engine_->step();
    }
};

TEST_F(ZoomTest, SpreadingFrom300To400PixelsAddsSevenTenths) {
    for (int steps : {1, 10}) {
        SCOPED_TRACE(steps);
        setBoth(1.0f);
        down({800, 540}, {1100, 540});
        for (int i = 1; i <= steps; ++i) {
            const float half = 150.0f + 50.0f * float(i) / float(steps);
            moveBoth({950 - half, 540}, {950 + half, 540});
        }
        EXPECT_NEAR(scale(), 1.7f, 1e-4f);
        expectLayersTogether();
        engine_->input().fingerUp(0, {0, 0});
        engine_->input().fingerUp(1, {0, 0});
        engine_->step();
    }
}

TEST_F(ZoomTest, ScaleStaysBetweenOneAndThree) {
    down({900, 540}, {1000, 540});
    moveBoth({100, 540}, {1800, 540});  // +28.8 without the limit
    EXPECT_FLOAT_EQ(scale(), 3.0f);
    moveBoth({940, 540}, {960, 540});
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    expectLayersTogether();
}

TEST_F(ZoomTest, AtScaleOneAPanLeavesThePaperAtItsParent) {
    down({800, 400}, {1000, 400});
    for (int i = 1; i <= 5; ++i)
        moveBoth({800.0f + 40 * float(i), 400.0f + 30 * float(i)}, {1000.0f + 40 * float(i), 400.0f + 30 * float(i)});
    EXPECT_EQ(paper().position(), board_->transform().position());
    expectLayersTogether();
}

// The pan keeps the paper point under the fingers' midpoint under it, whatever the window size.
TEST_F(ZoomTest, PanFollowsTheFingersAtAnyWindowSize) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{960, 540}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        backend_->setScreenSize(w, h);
        setBoth(2.0f);
        paper().setPosition({0, 0, 0});
        line().setPosition({0, 0, 0});
        const cb::Vec2 c{w * 0.5f, h * 0.5f};
        down({c.x - 100, c.y}, {c.x + 100, c.y});
        moveBoth({c.x - 100, c.y + 1}, {c.x + 100, c.y + 1});  // the first movement frame records the midpoint
        auto paperUnder = [&](cb::Vec2 screen) {
            return pm_->GetPaperByPoint(engine_->camera().screenToWorld({screen.x, screen.y, 0}).xy());
        };
        const cb::Vec2 before = paperUnder({c.x, c.y + 1});
        moveBoth({c.x - 60, c.y + 31}, {c.x + 140, c.y + 31});
        const cb::Vec2 after = paperUnder({c.x + 40, c.y + 31});
        EXPECT_NEAR(after.x, before.x, 0.01f);
        EXPECT_NEAR(after.y, before.y, 0.01f);
        expectLayersTogether();
        engine_->input().fingerUp(0, {0, 0});
        engine_->input().fingerUp(1, {0, 0});
        engine_->step();
    }
}

TEST_F(ZoomTest, ZoomingOutPullsThePaperBackInsideTheLimits) {
    setBoth(3.0f);
    paper().setPosition({1600, -1040, 0});  // inside the limits at scale 3
    line().setPosition({1600, -1040, 0});
    down({900, 540}, {1100, 540});
    moveBoth({910, 540}, {1090, 540});  // 200 -> 180 px: scale 3 - 0.076
    const float s = scale();
    EXPECT_NEAR(s, 3.0f - (40000.0f - 32400.0f) * 1e-5f, 1e-4f);
    EXPECT_FLOAT_EQ(paper().position().x, float(kW) * (s - 1) * 0.5f);
    EXPECT_FLOAT_EQ(paper().position().y, -float(kH) * (s - 1) * 0.5f);
    expectLayersTogether();
}

TEST_F(ZoomTest, OneStationaryFingerZoomsWithoutPanning) {
    setBoth(2.0f);
    down({900, 540}, {1100, 540});
    moveBoth({880, 540}, {1120, 540});  // both moved: the pan records the midpoint
    const cb::Vec3 at = paper().position();
    const float s0 = scale();
    engine_->input().fingerMove(1, {1200, 560});  // finger 0 stays
    engine_->step();
    EXPECT_GT(scale(), s0);
    EXPECT_EQ(paper().position(), at);
    // When both move again, the pan jumps by the midpoint's whole movement since its last step.
    moveBoth({890, 540}, {1210, 560});
    EXPECT_NEAR(paper().position().x - at.x, (1050.0f - 1000.0f), 1e-3f);
    EXPECT_NEAR(paper().position().y - at.y, 10.0f, 1e-3f);
}

TEST_F(ZoomTest, ThreeTouchesNeitherZoomNorPanAndCountTowardsTheTimeOut) {
    down({900, 540}, {1000, 540});
    EXPECT_TRUE(pm_->m_bZoomMode);
    engine_->input().fingerDown(2, {1200, 700});
    engine_->step();
    for (int i = 1; i <= 13; ++i) {
        engine_->input().fingerMove(0, {900.0f - 30 * float(i), 540});
        engine_->input().fingerMove(1, {1000.0f + 30 * float(i), 540});
        engine_->input().fingerMove(2, {1200, 700.0f + float(i)});
        engine_->step();
        EXPECT_FLOAT_EQ(scale(), 1.0f);
    }
    EXPECT_FALSE(pm_->m_bZoomMode) << "14 frames of 16 ms without two touches end the mode";
    EXPECT_EQ(paper().position(), board_->transform().position());
}

// A window that changes size under a pinch (a browser's address bar going, a dragged window edge)
// neither zooms nor pans by itself: fingers that stay where they are have not moved, and the
// spread and midpoint are measured again in the new window. The pinch then goes on as before and
// paints nothing.
TEST_F(ZoomTest, APinchAcrossAResizeGoesOnWithoutAJump) {
    setBoth(1.0f);
    const cb::Vec3 home = paper().position();
    // Screen pixels from the top, as the platform gives them; the engine's are from the bottom.
    auto at = [&](float x, float fromTop) { return cb::Vec2{x, float(backend_->screenHeight()) - fromTop}; };
    down(at(800, 540), at(1100, 540));
    moveBoth(at(775, 540), at(1125, 540));  // 300 -> 350 pixels apart
    const float spread350 = 1.0f + (350.0f * 350 - 300.0f * 300) * 1e-5f;
    EXPECT_NEAR(scale(), spread350, 1e-4f);
    for (int h : {1000, 1080, 900}) {
        SCOPED_TRACE(h);
        backend_->setScreenSize(1920, h);
        engine_->step();
        EXPECT_NEAR(scale(), spread350, 1e-4f);
        EXPECT_EQ(paper().position(), home);
    }
    moveBoth(at(750, 540), at(1150, 540));  // 350 -> 400, the midpoint where it was
    EXPECT_NEAR(scale(), 1.0f + (400.0f * 400 - 300.0f * 300) * 1e-5f, 1e-4f);
    EXPECT_NEAR(paper().position().x, home.x, 1e-3f);
    EXPECT_NEAR(paper().position().y, home.y, 1e-3f);
    expectLayersTogether();
    engine_->input().fingerUp(0, at(750, 540));
    engine_->input().fingerUp(1, at(1150, 540));
    engine_->step();
    EXPECT_TRUE(painted().empty());
}
