#include <cmath>
#include <iterator>
#include <stdexcept>

#include "effects/EffectsFixture.h"
#include "effects/ImgScaleConverter.h"
#include "effects/PointUpAction.h"
#include "ui/Image.h"
#include "effects/PopupOpenAction.h"
#include "ui/Text.h"

namespace {

using PulseTest = EffectsTest;

float ScaleX(const cb::SceneObject& o) { return o.transform().localScale().x; }

TEST_F(PulseTest, PopupGrowsAndSettlesInFrames) {
    struct Case {
        int64_t frameMs, speed;
        int growFrames, settleFrames;
    };
    // The counts fit 50 ms of growth and 30 ms of settling, each multiplied by the speed and
    // rounded up to whole frames. At 16 ms and speed 1, 48 ms is too short, so growth takes 4
    // frames. The 14 ms left over are not carried on, or settling would need one frame instead of
    // 2. Speed 0 still spends one frame on each step.
    for (Case c : {Case{16, 1, 4, 2}, Case{33, 1, 2, 1}, Case{16, 3, 10, 6}, Case{16, 0, 1, 1}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms, speed " + std::to_string(c.speed));
        Restart(16.6667, 1920, 1080);
        cb::SceneObject& o = Staged("Popup");
        auto& p = o.addComponent<PopupOpenAction>();
        p.nSpeed = c.speed;
        p.fScale_Target = 2;
        Go();
        // The pulse opens at 0.8 of the target (1.6 for 2), overshoots to the target plus 0.1,
        // then lands on the target exactly.
        EXPECT_FLOAT_EQ(ScaleX(o), 1.6f);
        Frames(c.growFrames - 1, c.frameMs);
        EXPECT_EQ(p.nStep, 0);
        Frame(c.frameMs);
        EXPECT_EQ(p.nStep, 1);
        EXPECT_FLOAT_EQ(ScaleX(o), 2.1f);
        Frames(c.settleFrames - 1, c.frameMs);
        EXPECT_FALSE(p.GetActionEnd());
        Frame(c.frameMs);
        EXPECT_TRUE(p.GetActionEnd());
        EXPECT_EQ(o.transform().localScale(), cb::Vec3(2, 2, 1));
        // Further frames after the end must neither restart the pulse nor clear the end flag.
        Frames(5, c.frameMs);
        EXPECT_TRUE(p.GetActionEnd());
        // Shown again: the pulse replays.
        o.setActive(false);
        o.setActive(true);
        EXPECT_FALSE(p.GetActionEnd());
        EXPECT_FLOAT_EQ(ScaleX(o), 1.6f);
    }
}

TEST_F(PulseTest, PageModeSwellsFromFullSize) {
    cb::SceneObject& o = Staged("Page1");
    auto& p = o.addComponent<PopupOpenAction>(true);
    p.fScaleRate = 3;  // not used for pages
    Go();
    // A page opens at its full size instead of 0.8 of it, so it only swells to 1.1 and returns. 25
    // of the 50 ms growth gives half of the 0.1, hence 1.05.
    EXPECT_FLOAT_EQ(ScaleX(o), 1);
    Frame(25);
    EXPECT_FLOAT_EQ(ScaleX(o), 1.05f);
    Frame(25);
    EXPECT_FLOAT_EQ(ScaleX(o), 1.1f);
    Frame(30);
    EXPECT_FLOAT_EQ(ScaleX(o), 1);
    EXPECT_TRUE(p.GetActionEnd());
}

class PointUpTest : public EffectsTest {
protected:
    // A label under a parent away from the origin; the text sits on a child.
    PointUpAction& MakeLabel(cb::Color color = {1, 0.5f, 0, 0.2f}) {
        cb::SceneObject& holder = scene::makeNode(*canvas, "Slot", {300, -200});
        label = &holder.addChild("Reward");
        label->transform().setLocalPosition({40, 40, 0});
        // The label stays inactive until its text child exists, because the component looks its
        // text up when it becomes active. The 0.2 alpha and the {40, 40, 0} offset are there to be
        // overwritten by the effect.
        label->setActive(false);
        text = &scene::makeText(*label, "Text", "", {0, 0}, {200, 80}, 40, color);
        auto& p = label->addComponent<PointUpAction>();
        label->setActive(true);
        return p;
    }
    // Looks the label up by path rather than through `label`, which must not be used once the
    // label has removed itself.
    bool Gone() { return canvas->find("Slot/Reward") == nullptr; }
    cb::SceneObject* label = nullptr;
    cb::Text* text = nullptr;
};

TEST_F(PointUpTest, RisesFadesAndRemovesItself) {
    PointUpAction& p = MakeLabel();
    EXPECT_EQ(p.tx, text);
    // Activation raises alpha from 0.2 to 1 and leaves the other channels alone.
    EXPECT_EQ(text->color(), cb::Color(1, 0.5f, 0, 1));
    p.Init("+1", 100, 700);
    EXPECT_EQ(text->text(), "+1");
    Frame(500);  // half of the 1000 ms rise, fast start
    // The height is 100 * sin(45°) = 70.711, measured from the parent's origin: the label's
    // earlier offset of 40 is replaced, not added to.
    ExpectVec3(label->transform().localPosition(), {0, 70.711f, 0}, 1e-3f);
    EXPECT_EQ(text->color().a, 1);
    // At 850 ms the label is 150 ms into the 300 ms fade that follows the 700 ms rise, so alpha is
    // cos(45°) = 0.70711.
    Frame(350);
    EXPECT_NEAR(text->color().a, 0.70711f, 1e-4f);
    EXPECT_EQ(text->color().r, 1);
    EXPECT_EQ(text->color().g, 0.5f);
    EXPECT_FALSE(Gone());
    Frame(150);
    EXPECT_TRUE(Gone());
}

TEST_F(PointUpTest, WithoutInitFadesAtTheOriginAndGoesAfter300Ms) {
    struct Case {
        int64_t frameMs;
        int lifeFrames;
    };
    // The label goes in the first frame that reaches 300 ms: 18 frames of 16 ms make 288 and the
    // 19th makes 304, while 9 frames of 33 ms make 297 and the 10th makes 330.
    for (Case c : {Case{16, 19}, Case{33, 10}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " ms");
        Restart(16.6667, 1920, 1080);
        MakeLabel();
        Frame(c.frameMs);
        ExpectVec3(label->transform().localPosition(), {0, 0, 0});
        // The fade starts at once: slow at first (1 - cos).
        EXPECT_NEAR(text->color().a, std::cos(1.5707964f * float(c.frameMs) / 300), 1e-5f);
        Frames(c.lifeFrames - 2, c.frameMs);
        EXPECT_FALSE(Gone());
        ExpectVec3(label->transform().localPosition(), {0, 0, 0});
        Frame(c.frameMs);
        EXPECT_TRUE(Gone());
    }
}

TEST_F(PointUpTest, ReactivationRestartsButKeepsTheRise) {
    PointUpAction& p = MakeLabel();
    p.Init("+5", 100, 200);
    // 200 ms into the fade, since the rise time is only 200 ms here.
    Frame(400);
    EXPECT_LT(text->color().a, 1);
    label->setActive(false);
    label->setActive(true);
    EXPECT_EQ(p.nTimeCtr, 0);
    EXPECT_EQ(text->color().a, 1);
    EXPECT_EQ(p.nUpTime, 200);
    EXPECT_EQ(p.fUpSize, 100);
    // Half of the 500 ms life (200 + 300) counted from the reactivation, so the height is again
    // 100 * sin(45°). A timer that had kept its 400 ms would have ended the label here.
    Frame(250);
    ExpectVec3(label->transform().localPosition(), {0, 70.711f, 0}, 1e-3f);
}

// A backing image on the label's object (the unlock label's badge) shows and fades with the text.
TEST_F(PointUpTest, ABackingOnTheLabelFadesWithItsText) {
    PointUpAction& first = MakeLabel();
    first.Init("+1", 100, 700);
    // With the text on a child and no image on the label's own object, the effect has no backing
    // and must run to its end without one.
    EXPECT_EQ(first.img, nullptr);
    Frame(1000);
    ASSERT_TRUE(Gone());

    cb::SceneObject& holder = scene::makeNode(*canvas, "Slot", {300, -200});
    label = &holder.addChild("Reward");
    label->setActive(false);
    cb::Image& badge = label->addComponent<cb::Image>();
    // Starts at 0.3 so that the check for 1 below proves activation resets the backing's alpha as
    // well as the text's.
    badge.setColor({1, 1, 1, 0.3f});
    text = &label->addComponent<cb::Text>();
    auto& p = label->addComponent<PointUpAction>();
    label->setActive(true);
    p.Init("+1", 100, 700);
    EXPECT_EQ(p.img, &badge);
    EXPECT_EQ(badge.color().a, 1);
    Frame(500);
    EXPECT_EQ(badge.color().a, 1);
    Frame(350);
    EXPECT_NEAR(badge.color().a, 0.70711f, 1e-4f);
    EXPECT_EQ(badge.color().a, text->color().a);
    Frame(150);
    EXPECT_TRUE(Gone());
}

TEST_F(PointUpTest, LabelWithoutTextIsRefused) {
    cb::SceneObject& o = Staged("Reward");
    o.addComponent<PointUpAction>();
    // Adding the component to a staged object does not throw; the missing text is noticed only
    // when Go() brings the object to life.
    EXPECT_THROW(Go(), std::logic_error);
}

using BreathTest = EffectsTest;

TEST_F(BreathTest, TurnsExactlyAtTheBounds) {
    cb::SceneObject& o = Staged("Lock");
    o.transform().setLocalScale({3, 3, 3});
    // The arguments are mode, step per frame, upper and lower bound. Eighths and quarters are
    // exact in binary, so the sums hit the bounds without rounding and can be compared for
    // equality.
    auto& b = o.addComponent<ImgScaleConverter>(0, 0.125f, 1.25f, 0.75f);
    Go();
    // The object shows scale 1 at first although the counter already stands at the minimum; the
    // first frame therefore shows 0.75 + 0.125 = 0.875, not 1.125.
    EXPECT_EQ(o.transform().localScale(), cb::Vec3(1, 1, 1));
    const float expected[] = {0.875f, 1.0f, 1.125f, 1.25f, 1.125f, 1.0f, 0.875f, 0.75f, 0.875f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        Frame(16);
        EXPECT_EQ(o.transform().localScale(), cb::Vec3(expected[i], expected[i], 1)) << "frame " << i + 1;
    }
    EXPECT_TRUE(b.bState);
}

TEST_F(BreathTest, OpposedAxesKeepTheirSum) {
    cb::SceneObject& o = Staged("Lock");
    // Mode 1 drives x as mode 0 does and gives y the rest of a constant sum, here 2: x at 1.25
    // leaves 0.75 for y.
    o.addComponent<ImgScaleConverter>(1, 0.125f, 1.25f, 0.75f);
    Go();
    Frames(4, 16);
    EXPECT_EQ(o.transform().localScale(), cb::Vec3(1.25f, 0.75f, 1));
    Frames(4, 16);
    EXPECT_EQ(o.transform().localScale(), cb::Vec3(0.75f, 1.25f, 1));
}

TEST_F(BreathTest, InexactStepsTakeOneFrameMore) {
    cb::SceneObject& o = Staged("Lock");
    auto& b = o.addComponent<ImgScaleConverter>(0, 0.05f, 1.1f, 0.9f);
    Go();
    // Four float additions of 0.05 to 0.9 stop just short of 1.1, so the direction has not turned
    // yet. The fifth step would overshoot and is cut to the bound itself, which is why equality
    // holds below.
    Frames(4, 16);
    EXPECT_TRUE(b.bState);
    EXPECT_LT(b.fScale, 1.1f);
    Frame(16);
    EXPECT_FALSE(b.bState);
    EXPECT_EQ(b.fScale, 1.1f);
}

TEST_F(BreathTest, ZeroSpeedStaysAtTheMinimumAndActivationRestarts) {
    cb::SceneObject& o = Staged("Lock");
    auto& b = o.addComponent<ImgScaleConverter>(0, 0.0f, 1.2f, 0.8f);
    Go();
    Frames(20, 16);
    EXPECT_EQ(o.transform().localScale(), cb::Vec3(0.8f, 0.8f, 1));
    // The speed is read afresh in each frame, so a change takes effect without reactivation: four
    // steps of 0.1 lead from 0.8 to 1.2, where the direction turns.
    b.fSpeed = 0.1f;
    Frames(4, 16);
    EXPECT_FALSE(b.bState);
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(b.bState);
    EXPECT_EQ(b.fScale, 0.8f);
    // Moves the running counter, so the next step gives 1.0 + 0.1.
    b.SetStartSize(1.0f);
    Frame(16);
    EXPECT_FLOAT_EQ(b.fScale, 1.1f);
}

}  // namespace
