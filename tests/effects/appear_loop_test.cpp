#include "effects/Action_ObjAppear.h"
#include "effects/Action_ObjLoop_UpDown.h"
#include "effects/EffectsFixture.h"

namespace {

// Frames of `ms` run while the appear component is on step `step`, counting the frames until it
// has moved on (or gone).
int FramesInStep(EffectsTest& t, cb::SceneObject& o, int step, int64_t ms) {
    int n = 0;
    while (n < 1000) {
        // Looked up again on each pass because the component removes itself when its last step
        // ends, so a pointer kept across frames could dangle.
        auto* a = o.getComponent<Action_ObjAppear>();
        if (!a || a->nStep != step) return n;
        t.Frame(ms);
        ++n;
    }
    // The cap turns a step that never ends into a failed comparison instead of a hang.
    return -1;
}

using AppearTest = EffectsTest;

// framesPerHalf is half the play time, divided by the frame length and rounded up: for 500 ms the
// half is 250, so 16 ms frames need 16 (15 reach just 240) and 33 ms frames need 8 (7 reach 231).
struct JumpCase {
    int64_t frameMs, playTime;
    int framesPerHalf;
};

TEST_F(AppearTest, JumpStepsAndFinalPose) {
    for (JumpCase c : {JumpCase{16, 500, 16}, JumpCase{33, 500, 8}, JumpCase{16, 501, 16}, JumpCase{33, 501, 8}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms, play " + std::to_string(c.playTime) + " ms");
        // Also clears the stage pointer, so Staged builds a new inactive holder. Without this, the
        // second case would land under the holder already activated by Go and start before it was
        // configured.
        Restart(16.6667, 1920, 1080);
        cb::SceneObject& o = Staged("Title", {40, 100}, {300, 80});
        // A non-zero depth lets the later checks show that the animation writes z as 0.
        o.transform().setLocalPosition({40, 100, 5});
        o.addComponent<Action_ObjAppear>(0, c.playTime);
        Go();
        // The start pose is set on creation, before the first frame is drawn.
        ExpectVec3(o.transform().localScale(), {1.8f, 0.3f, 1});
        ASSERT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 1);

        // Up: the step's last frame shows the top of the jump, tall and thin.
        EXPECT_EQ(FramesInStep(*this, o, 1, c.frameMs), c.framesPerHalf);
        ExpectVec3(o.transform().localScale(), {0.5f, 1.5f, 1});
        ExpectVec3(o.transform().localPosition(), {40, 100 + 80 * 1.5f, 0});
        // The 6 ms by which 16 frames of 16 ms overshoot 250 are dropped, not carried into the way
        // down.
        EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nTimeCtr, 0);

        // Down, then the component is gone and the object rests at its place with z 0.
        EXPECT_EQ(FramesInStep(*this, o, 2, c.frameMs), c.framesPerHalf);
        ExpectVec3(o.transform().localScale(), {1, 1, 1});
        ExpectVec3(o.transform().localPosition(), {40, 100, 0});
        EXPECT_EQ(o.getComponent<Action_ObjAppear>(), nullptr);
    }
}

TEST_F(AppearTest, JumpMidwayIsInterpolated) {
    cb::SceneObject& o = Staged("Slot", {0, 0}, {100, 200});
    o.addComponent<Action_ObjAppear>(0, 500);
    Go();
    Frame(125);  // half of the 250 ms rise
    // Halfway between start and top on each axis: (1.8 + 0.5) / 2 = 1.15 and (0.3 + 1.5) / 2 =
    // 0.9. The height is half of 1.5 times the object's 200, so 150.
    ExpectVec3(o.transform().localScale(), {1.15f, 0.9f, 1});
    ExpectVec3(o.transform().localPosition(), {0, 150, 0});
}

TEST_F(AppearTest, OddPlayTimeTruncatesTheHalves) {
    cb::SceneObject& o = Staged("Slot", {0, 0}, {100, 200});
    o.addComponent<Action_ObjAppear>(0, 501);
    Go();
    Frame(249);
    EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 1);
    Frame(1);  // 250 ms: the half of 501 is 250
    EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 2);
    // Both halves are 250, so the component is gone after 500 ms, one short of the play time.
    Frame(250);
    EXPECT_EQ(o.getComponent<Action_ObjAppear>(), nullptr);
}

struct PopCase {
    int64_t frameMs, playTime;
    int growFrames, settleFrames;
};

TEST_F(AppearTest, PopInGrowsPastTargetAndSettles) {
    for (PopCase c :
         {PopCase{16, 500, 22, 10}, PopCase{33, 500, 11, 5}, PopCase{16, 333, 15, 7}, PopCase{33, 333, 8, 3}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms, play " + std::to_string(c.playTime) + " ms");
        Restart(16.6667, 1920, 1080);
        cb::SceneObject& o = Staged("Button");
        auto& a = o.addComponent<Action_ObjAppear>(1, c.playTime);
        a.fScale_Target = 2;
        Go();
        ExpectVec3(o.transform().localScale(), {0, 0, 1});
        EXPECT_EQ(FramesInStep(*this, o, 1, c.frameMs), c.growFrames);
        ExpectVec3(o.transform().localScale(), {2.2f, 2.2f, 1});
        EXPECT_EQ(FramesInStep(*this, o, 2, c.frameMs), c.settleFrames);
        ExpectVec3(o.transform().localScale(), {2, 2, 1});
        EXPECT_EQ(o.getComponent<Action_ObjAppear>(), nullptr);
    }
}

TEST_F(AppearTest, DropFallsToParentOriginAndBounces) {
    cb::SceneObject& o = Staged("Logo", {300, 200});
    o.addComponent<Action_ObjAppear>(2, 500);
    Go();
    // The staged position (300, 200) is ignored: the fall starts above the parent's origin and
    // ends on it.
    ExpectVec3(o.transform().localPosition(), {0, 1200, 0});
    Frame(250);
    ExpectVec3(o.transform().localPosition(), {0, 600, 0});
    Frame(250);
    ExpectVec3(o.transform().localPosition(), {0, 0, 0});
    // The bounce: 50 up in 100 ms (fast start), held to 200 ms, back in 250 ms (slow start).
    Frame(50);
    // Halfway through the rise a sine ease gives 50 * sin(45°) = 35.355.
    EXPECT_NEAR(o.transform().localPosition().y, 35.355f, 1e-3f);
    Frame(50);
    EXPECT_FLOAT_EQ(o.transform().localPosition().y, 50);
    Frame(99);
    EXPECT_FLOAT_EQ(o.transform().localPosition().y, 50);
    EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 2);
    Frame(1);
    EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 3);
    Frame(125);
    // The return eases in with a cosine: at half time it has covered 1 - cos(45°) = 0.29289 of the
    // 50.
    EXPECT_NEAR(o.transform().localPosition().y, 50 - 50 * 0.29289f, 1e-3f);
    Frame(125);
    ExpectVec3(o.transform().localPosition(), {0, 0, 0});
    EXPECT_EQ(o.getComponent<Action_ObjAppear>(), nullptr);
}

TEST_F(AppearTest, DropWithNoPlayTimeSkipsTheFall) {
    cb::SceneObject& o = Staged("Logo", {300, 200});
    o.addComponent<Action_ObjAppear>(2, 0);
    Go();
    // A zero-length fall still uses one frame, which lands the object and moves on to step 2.
    Frame(16);
    ExpectVec3(o.transform().localPosition(), {0, 0, 0});
    EXPECT_EQ(o.getComponent<Action_ObjAppear>()->nStep, 2);
    Frames(6, 16);  // 96 ms into the bounce
    EXPECT_GT(o.transform().localPosition().y, 49.0f);
}

TEST_F(AppearTest, UnknownTypeLeavesObjectAloneAndStays) {
    cb::SceneObject& o = Staged("Thing", {10, 20}, {50, 50});
    o.transform().setLocalScale({0.7f, 0.7f, 1});
    o.addComponent<Action_ObjAppear>(3, 500);
    Go();
    Frames(100, 16);
    ExpectVec3(o.transform().localPosition(), {10, 20, 0});
    ExpectVec3(o.transform().localScale(), {0.7f, 0.7f, 1});
    ASSERT_NE(o.getComponent<Action_ObjAppear>(), nullptr);
}

TEST_F(AppearTest, PausedWhileInactiveAndLandsWhereItIsOnReactivation) {
    cb::SceneObject& o = Staged("Slot", {0, 0}, {100, 100});
    o.addComponent<Action_ObjAppear>(0, 500);
    Go();
    Frames(16, 16);  // up
    Frames(5, 16);   // partway down
    // This pointer is good while the component is paused, but not after the final frames, where it
    // is looked up again.
    auto* a = o.getComponent<Action_ObjAppear>();
    int64_t counter = a->nTimeCtr;
    o.setActive(false);
    Frames(10, 16);
    EXPECT_EQ(a->nTimeCtr, counter);
    EXPECT_EQ(a->nStep, 2);
    o.transform().setLocalPosition({-200, 30, 0});  // the screen moved it meanwhile
    o.setActive(true);
    // 320 ms covers what is left of the way down but not a whole new jump, which would take 32
    // frames, so finishing here shows the animation did not start over.
    Frames(20, 16);
    EXPECT_EQ(o.getComponent<Action_ObjAppear>(), nullptr);
    ExpectVec3(o.transform().localPosition(), {-200, 30, 0});
}

// Frames of `ms` until the loop turns (bUp flips).
int FramesToTurn(EffectsTest& t, Action_ObjLoop_UpDown& l, int64_t ms) {
    // The count includes the turning frame itself, so the caller can check the extreme pose right
    // after the return.
    bool up = l.bUp;
    for (int n = 1; n < 1000; ++n) {
        t.Frame(ms);
        if (l.bUp != up) return n;
    }
    return -1;
}

using LoopTest = EffectsTest;

TEST_F(LoopTest, TurnsOnTheFrameThatReachesHalfACycle) {
    struct Case {
        int64_t frameMs;
        int framesPerHalf;
    };
    for (Case c : {Case{16, 16}, Case{33, 8}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms");
        Restart(16.6667, 1920, 1080);
        cb::SceneObject& o = Staged("Start", {0, -300});
        auto& l = o.addComponent<Action_ObjLoop_UpDown>(30.0f, 500);
        Go();
        EXPECT_EQ(l.nHarfTime, 250);
        // Each turning frame shows the extreme exactly.
        EXPECT_EQ(FramesToTurn(*this, l, c.frameMs), c.framesPerHalf);
        ExpectVec3(o.transform().localPosition(), {0, -270, 0});
        EXPECT_EQ(FramesToTurn(*this, l, c.frameMs), c.framesPerHalf);
        ExpectVec3(o.transform().localPosition(), {0, -300, 0});
        // Half of a 250 ms rise of 30 gives exactly -285, which holds because the overshoot of
        // earlier turns was dropped.
        Frame(125);
        ExpectVec3(o.transform().localPosition(), {0, -285, 0});
    }
}

TEST_F(LoopTest, ZeroHalfCycleJumpsBetweenExtremesEveryFrame) {
    cb::SceneObject& o = Staged("Start", {0, 0});
    // A cycle of 1 ms halves to 0 in integer division, so any frame completes a half and lands on
    // an extreme.
    auto& l = o.addComponent<Action_ObjLoop_UpDown>(40.0f, 1);
    Go();
    EXPECT_EQ(l.nHarfTime, 0);
    for (int i = 0; i < 4; ++i) {
        Frame(16);
        EXPECT_FLOAT_EQ(o.transform().localPosition().y, i % 2 == 0 ? 40.0f : 0.0f) << "frame " << i;
    }
}

// Unlike the jump, which adopts wherever the object is on reactivation, the loop returns to the
// rest position it stored, depth included, and starts upward again from zero.
TEST_F(LoopTest, WritesZeroDepthAndRestoresRestOnActivation) {
    cb::SceneObject& o = Staged("Start", {0, 0});
    o.transform().setLocalPosition({5, 10, 3});
    auto& l = o.addComponent<Action_ObjLoop_UpDown>();
    Go();
    ExpectVec3(o.transform().localPosition(), {5, 10, 3});
    Frame(100);
    ExpectVec3(o.transform().localPosition(), {5, 22, 0});
    Frames(3, 100);  // past the top, coming down
    EXPECT_FALSE(l.bUp);
    o.setActive(false);
    o.setActive(true);
    ExpectVec3(o.transform().localPosition(), {5, 10, 3});
    EXPECT_TRUE(l.bUp);
    EXPECT_EQ(l.nTimeCtr, 0);
    // The same pace as the first run: 12 units in 100 ms earlier, so 6 in 50 ms now.
    Frame(50);
    ExpectVec3(o.transform().localPosition(), {5, 16, 0});
}

}  // namespace
