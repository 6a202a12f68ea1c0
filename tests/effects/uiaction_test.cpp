#include <stdexcept>

#include "effects/EffectsFixture.h"
#include "effects/UIActionMgr.h"
#include "ui/Image.h"

namespace {

// Subclasses of the shared fixture keep only the image; tests read the pose through tr() and hold
// the sequencer that Make() returns.
class UIActionTest : public EffectsTest {
protected:
    // An image object with a sequencer, live; the sequencer starts switched off.
    UIActionMgr& Make(cb::Vec3 pos = {0, 0, 0}, cb::Vec3 scale = {1, 1, 1}, cb::Color color = cb::Color::white()) {
        img = &scene::makeImage(*canvas, "Icon", "", {0, 0}, {100, 100}, color);
        img->transform().setLocalPosition(pos);
        img->transform().setLocalScale(scale);
        auto& m = img->object().addComponent<UIActionMgr>();
        // Switched off after being added, so that a test can tell that adding an entry is what
        // switches it on.
        m.setEnabled(false);
        return m;
    }
    cb::Transform& tr() { return img->transform(); }
    cb::Image* img = nullptr;
};

TEST_F(UIActionTest, MoveThenScalePlaysInOrderAndSwitchesOff) {
    UIActionMgr& m = Make();
    m.AddAction_Move({100, 0, 0}, 300);
    m.AddAction_Scale({2, 2, 1}, 200);
    ASSERT_TRUE(m.enabled());
    Frames(9, 16);  // 144 ms
    // 144 of 300 ms is 0.48 of the way, so the move is linear.
    ExpectVec3(tr().localPosition(), {48, 0, 0});
    // A channel the entry does not change is not written: other code may set it meanwhile.
    tr().setLocalScale({3, 3, 1});
    Frames(10, 16);  // 304 ms: the move ends
    ExpectVec3(tr().localPosition(), {100, 0, 0});
    ExpectVec3(tr().localScale(), {3, 3, 1});
    // The 4 ms beyond the move's 300 are dropped: the scale entry counts from zero, and 100 of its
    // 200 ms give exactly half way, 1.5.
    EXPECT_EQ(m.nIndex, 1);
    // The scale starts from the pose reached so far (scale 1), not from what the object shows.
    Frame(100);
    ExpectVec3(tr().localScale(), {1.5f, 1.5f, 1});
    ExpectVec3(tr().localPosition(), {100, 0, 0});
    Frame(100);
    ExpectVec3(tr().localScale(), {2, 2, 1});
    EXPECT_TRUE(m.listAction.empty());
    EXPECT_FALSE(m.enabled());
    EXPECT_FALSE(m.isLive());
}

TEST_F(UIActionTest, ZeroLengthEntryLandsNextFrameAndTheFollowingStartsAfter) {
    UIActionMgr& m = Make();
    // A length of 0 must not divide by zero or be skipped: the entry lands in full on the next
    // frame and uses that frame up, so the second move is at 16 of 32 ms one frame later, at 65.
    m.AddAction_Move({50, 0, 0}, 0);
    m.AddAction_Move({80, 0, 0}, 32);
    Frame(16);
    ExpectVec3(tr().localPosition(), {50, 0, 0});
    EXPECT_EQ(m.nIndex, 1);
    Frame(16);
    ExpectVec3(tr().localPosition(), {65, 0, 0});
    Frame(16);
    ExpectVec3(tr().localPosition(), {80, 0, 0});
    EXPECT_FALSE(m.enabled());
}

TEST_F(UIActionTest, EntryEqualToThePoseWritesNothingButLastsItsTime) {
    UIActionMgr& m = Make();
    m.AddAction_Alpha(1, 100);         // the defaults: origin, scale 1, alpha 1 — what the object has
    tr().setLocalPosition({7, 8, 0});  // after the pose was captured
    img->setColor({1, 0, 0, 1});
    Frames(6, 16);
    EXPECT_TRUE(m.enabled());
    ExpectVec3(tr().localPosition(), {7, 8, 0});
    EXPECT_EQ(img->color(), cb::Color(1, 0, 0, 1));
    Frame(16);  // 112 ms
    EXPECT_FALSE(m.enabled());
    ExpectVec3(tr().localPosition(), {7, 8, 0});
}

TEST_F(UIActionTest, RotationIsAppliedEveryFrameOfTheEntry) {
    struct Case {
        double engineMs;
        int64_t frameMs;
        float degrees;
    };
    // The angle is added once per frame, not spread over the time, so the total depends on the
    // frame length: 100 ms takes 7 frames of 16 ms (70 degrees) but 4 of 33 ms (40 degrees).
    // Running 10 frames also shows that the turning stops with the entry.
    for (Case c : {Case{16.6667, 16, 70}, Case{33.3333, 33, 40}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms");
        Restart(c.engineMs, 1920, 1080);
        UIActionMgr& m = Make();
        m.AddAction_Rotation({0, 0, 10}, 100);
        Frames(10, c.frameMs);
        EXPECT_NEAR(tr().localEulerAngles().z, c.degrees, 1e-3f);
        EXPECT_FALSE(m.enabled());
    }
}

TEST_F(UIActionTest, FollowingEntryKeepsTheRotationOfTheOneBefore) {
    UIActionMgr& m = Make();
    m.AddAction_Rotation({0, 0, 5}, 32);
    m.AddAction_Move({40, 0, 0}, 32);  // copies the rotation: no more spinning
    // Two frames of 5 degrees, then two frames of moving only.
    Frames(4, 16);
    EXPECT_NEAR(tr().localEulerAngles().z, 10, 1e-4f);
    ExpectVec3(tr().localPosition(), {40, 0, 0});
}

TEST_F(UIActionTest, AlphaEntryTurnsTheTintWhiteAndBringsDefaultPose) {
    // On a red image that has moved: the alpha entry fades and also returns to the origin.
    UIActionMgr& m = Make({0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    m.AddAction_Move({50, 0, 0}, 100);
    // Unlike the other kinds, an alpha entry does not take over the position of the entry before
    // it but aims at the defaults, which is what pulls the object back from x = 50.
    m.AddAction_Alpha(0, 100);
    Frames(7, 16);  // the move ends at 112 ms; the tint is untouched so far
    ExpectVec3(tr().localPosition(), {50, 0, 0});
    EXPECT_EQ(img->color(), cb::Color(1, 0, 0, 1));
    Frame(50);
    // Half way through, only alpha and position are blended; the red tint has jumped to white at
    // once.
    EXPECT_EQ(img->color(), cb::Color(1, 1, 1, 0.5f));
    ExpectVec3(tr().localPosition(), {25, 0, 0});
    Frame(50);
    EXPECT_EQ(img->color(), cb::Color(1, 1, 1, 0));
    ExpectVec3(tr().localPosition(), {0, 0, 0});
}

TEST_F(UIActionTest, FirstMoveFromDefaultsAlsoGrowsAHalfSizeObject) {
    UIActionMgr& m = Make({0, 0, 0}, {0.5f, 0.5f, 1});
    // With no entry before it, the move takes scale 1 as its target rather than the object's 0.5,
    // so half way the scale is 0.75.
    m.AddAction_Move({100, 0, 0}, 200);
    Frame(100);
    ExpectVec3(tr().localScale(), {0.75f, 0.75f, 1});
    Frame(100);
    ExpectVec3(tr().localScale(), {1, 1, 1});
    ExpectVec3(tr().localPosition(), {100, 0, 0});
}

TEST_F(UIActionTest, MoveKeepsStartDepthUntilTheEnd) {
    UIActionMgr& m = Make({0, 0, 2});
    m.AddAction_Move({100, 0, 6}, 100);
    Frame(50);
    // Only x and y are blended. A blended depth would be 4 here; instead z stays at 2 and jumps to
    // 6 in the last frame.
    ExpectVec3(tr().localPosition(), {50, 0, 2});
    Frame(50);
    ExpectVec3(tr().localPosition(), {100, 0, 6});
}

TEST_F(UIActionTest, NewEntryAfterTheEndRestartsFromTheCurrentPose) {
    UIActionMgr& m = Make();
    m.AddAction_Move({100, 0, 0}, 100);
    Frame(100);
    ASSERT_FALSE(m.enabled());
    // Moved by other code while the sequencer is off. The new entry must start from here, not from
    // the {100, 0, 0} the last sequence reached: half way from 40 to 140 is 90.
    tr().setLocalPosition({0, 40, 0});
    m.AddAction_Move({0, 140, 0}, 100);
    EXPECT_EQ(m.nIndex, 0);
    ExpectVec3(m.cStart->m_vPos, {0, 40, 0});
    Frame(50);
    ExpectVec3(tr().localPosition(), {0, 90, 0});
}

TEST_F(UIActionTest, EntriesAddedWhilePlayingAreAppended) {
    UIActionMgr& m = Make();
    m.AddAction_Move({100, 0, 0}, 100);
    Frame(50);
    // Appending to a running queue neither captures a new start nor resets the clock, so the first
    // move still ends after its remaining 50 ms.
    m.AddAction_Move({100, 100, 0}, 100);
    ExpectVec3(tr().localPosition(), {50, 0, 0});
    Frame(50);
    Frame(50);
    ExpectVec3(tr().localPosition(), {100, 50, 0});
}

TEST_F(UIActionTest, StartingEnabledWithEmptyQueueSwitchesOffInFirstFrame) {
    // Built without Make(), which would switch the sequencer off. The start pose exists even with
    // no entries, and the first frame must cope with the empty queue.
    img = &scene::makeImage(*canvas, "Icon", "", {0, 0}, {100, 100});
    auto& m = img->object().addComponent<UIActionMgr>();
    ASSERT_TRUE(m.cStart.has_value());
    Frame(16);
    EXPECT_FALSE(m.enabled());
}

TEST_F(UIActionTest, DeactivationMidSequenceRestartsFromFirstEntry) {
    UIActionMgr& m = Make();
    m.AddAction_Move({100, 0, 0}, 100);
    m.AddAction_Move({100, 100, 0}, 100);
    Frame(100);
    Frame(50);
    EXPECT_EQ(m.nIndex, 1);
    ExpectVec3(tr().localPosition(), {100, 50, 0});
    // Deactivation rewinds to the first entry but keeps the queue. The start pose is captured anew
    // at {100, 50, 0}, so half way back to {100, 0, 0} gives y = 25.
    img->object().setActive(false);
    img->object().setActive(true);
    EXPECT_EQ(m.nIndex, 0);
    EXPECT_EQ(m.listAction.size(), 2u);
    Frame(50);  // first entry again, from where the object is now
    ExpectVec3(tr().localPosition(), {100, 25, 0});
}

TEST_F(UIActionTest, ObjectWithoutImageIsRefused) {
    cb::SceneObject& o = scene::makeNode(*canvas, "Bare");
    // The node is already live, so the missing image is reported by addComponent itself.
    EXPECT_THROW(o.addComponent<UIActionMgr>(), std::logic_error);
}

}  // namespace
