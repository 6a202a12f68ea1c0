// UI hit-testing and clicks: the topmost hit-testable widget takes the press, inactive and
// non-hit-testable widgets are passed over, and a click needs the release over the same button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EngineTestSupport.h"
#include "engine/PointerRelay.h"
#include "scene/SceneKit.h"

using namespace cb;

namespace {

class HitTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        canvas_ = &scene::makeCanvas(engine());
    }
    // A button whose clicks are written into `clicks_` by name.
    Button& button(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
        return scene::makeButton(parent, name, "", pos, size, [this, name] { clicks_.push_back(name); });
    }
    void tap(Vec2 world) {
        engine().input().fingerDown(0, screenOf(world));
        engine().step();
        engine().input().fingerUp(0, screenOf(world));
        engine().step();
    }
    SceneObject* canvas_ = nullptr;
    std::vector<std::string> clicks_;
};

using Clicks = std::vector<std::string>;

}  // namespace

TEST_F(HitTest, TopmostButtonWinsWhereButtonsOverlap) {
    button(*canvas_, "Below", {0, 0}, {400, 400});
    button(*canvas_, "Above", {100, 0}, {400, 400});  // later sibling: drawn on top
    tap({150, 0});
    EXPECT_EQ(clicks_, (Clicks{"Above"}));
    tap({-150, 0});
    EXPECT_EQ(clicks_, (Clicks{"Above", "Below"}));
    tap({800, 400});
    EXPECT_EQ(clicks_.size(), 2u) << "a press on nothing clicks nothing";
}

TEST_F(HitTest, ChildrenAreOverTheirParents) {
    Button& parent = button(*canvas_, "Parent", {0, 0}, {400, 400});
    button(parent.object(), "Child", {0, 0}, {100, 100});
    tap({0, 0});
    EXPECT_EQ(clicks_, (Clicks{"Child"}));
    tap({150, 150});
    EXPECT_EQ(clicks_, (Clicks{"Child", "Parent"}));
}

TEST_F(HitTest, InactiveAndNonHitTestableWidgetsArePassedOver) {
    button(*canvas_, "Below", {0, 0}, {400, 400});
    Button& above = button(*canvas_, "Above", {0, 0}, {400, 400});
    above.object().setActive(false);
    tap({0, 0});
    EXPECT_EQ(clicks_, (Clicks{"Below"}));

    above.object().setActive(true);
    above.object().getComponent<Image>()->setRaycastTarget(false);
    tap({0, 0});
    EXPECT_EQ(clicks_, (Clicks{"Below", "Below"}));

    // A text over a button does not take the press (texts are not hit-testable).
    above.object().getComponent<Image>()->setRaycastTarget(true);
    above.object().setActive(false);
    scene::makeText(*canvas_, "Label", "label", {0, 0}, {400, 400}, 40);
    tap({0, 0});
    EXPECT_EQ(clicks_, (Clicks{"Below", "Below", "Below"}));

    // A disabled image is not hit-testable either.
    Image& cover = scene::makeImage(*canvas_, "Cover", "", {0, 0}, {400, 400});
    cover.setEnabled(false);
    tap({0, 0});
    EXPECT_EQ(clicks_.size(), 4u);
    EXPECT_EQ(clicks_.back(), "Below");
}

TEST_F(HitTest, PlainImageOverAButtonTakesThePressWithoutClicking) {
    button(*canvas_, "Below", {0, 0}, {400, 400});
    scene::makeImage(*canvas_, "Cover", "", {0, 0}, {400, 400});
    tap({0, 0});
    EXPECT_TRUE(clicks_.empty()) << "the image on top blocks the button under it";
}

TEST_F(HitTest, NonInteractableButtonDoesNotClick) {
    Button& b = button(*canvas_, "B", {0, 0}, {400, 400});
    b.setInteractable(false);
    tap({0, 0});
    EXPECT_TRUE(clicks_.empty());
    b.click();
    EXPECT_TRUE(clicks_.empty()) << "click() obeys interactable too";
    b.setInteractable(true);
    tap({0, 0});
    EXPECT_EQ(clicks_, (Clicks{"B"}));
}

TEST_F(HitTest, ClickOnlyWhenReleasedOverTheSameButton) {
    button(*canvas_, "A", {-300, 0}, {200, 200});
    button(*canvas_, "B", {300, 0}, {200, 200});
    auto& in = engine().input();

    // Press on A, release on B: neither clicks.
    in.fingerDown(0, screenOf({-300, 0}));
    engine().step();
    in.fingerMove(0, screenOf({300, 0}));
    engine().step();
    in.fingerUp(0, screenOf({300, 0}));
    engine().step();
    EXPECT_TRUE(clicks_.empty());

    // Press on A, wander off and come back, release on A: A clicks.
    in.fingerDown(0, screenOf({-300, 0}));
    engine().step();
    in.fingerMove(0, screenOf({0, 400}));
    engine().step();
    in.fingerMove(0, screenOf({-310, 10}));
    engine().step();
    in.fingerUp(0, screenOf({-310, 10}));
    engine().step();
    EXPECT_EQ(clicks_, (Clicks{"A"}));

    // Press and release within one frame still clicks.
    in.fingerDown(0, screenOf({300, 0}));
    in.fingerUp(0, screenOf({300, 0}));
    engine().step();
    EXPECT_EQ(clicks_, (Clicks{"A", "B"}));
}

TEST_F(HitTest, ButtonDeactivatedWhilePressedDoesNotClick) {
    Button& b = button(*canvas_, "B", {0, 0}, {200, 200});
    engine().input().fingerDown(0, screenOf({0, 0}));
    engine().step();
    EXPECT_TRUE(b.isPressed());
    b.object().setActive(false);
    EXPECT_FALSE(b.isPressed());
    engine().input().fingerUp(0, screenOf({0, 0}));
    engine().step();
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(HitTest, PressBubblesUpToTheFirstObjectThatTakesIt) {
    SceneObject& panel = scene::makeNode(*canvas_, "Panel", {0, 0}, {600, 600});
    auto& relay = panel.addComponent<PointerRelay>();
    std::vector<std::string> got;
    relay.add(PointerRelay::Type::Down, [&](const PointerEvent&) { got.push_back("down"); });
    relay.add(PointerRelay::Type::Drag,
              [&](const PointerEvent& e) { got.push_back("drag " + std::to_string(int(e.delta.x))); });
    relay.add(PointerRelay::Type::Up, [&](const PointerEvent&) { got.push_back("up"); });
    scene::makeImage(panel, "Picture", "", {0, 0}, {600, 600});  // hit, takes nothing: passes up

    auto& in = engine().input();
    in.fingerDown(0, screenOf({0, 0}));
    engine().step();
    in.fingerMove(0, screenOf({25, 0}));
    engine().step();
    in.fingerMove(0, screenOf({400, 0}));  // outside: drags still go to the pressed object
    engine().step();
    in.fingerUp(0, screenOf({400, 0}));
    engine().step();
    EXPECT_EQ(got, (std::vector<std::string>{"down", "drag 25", "drag 375", "up"}));
}

// While the input is held (an import running over the screens), a finger already down is lifted
// where it is, and nothing new reaches the scene: no touches, no presses or clicks, no keys. After
// the hold, input flows again.
TEST_F(HitTest, WhileInputIsHeldNothingReachesTheScene) {
    button(*canvas_, "A", {0, 0}, {200, 200});
    auto& in = engine().input();
    in.fingerDown(0, screenOf({500, 0}));
    engine().step();
    ASSERT_EQ(in.touchCount(), 1);

    in.setHeld(true);
    engine().step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    in.fingerMove(0, screenOf({0, 0}));
    in.keyDown(Key::Back);
    in.scroll(2);
    engine().step();
    EXPECT_EQ(in.touchCount(), 0);
    tap({0, 0});
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.getKeyDown(Key::Back));
    EXPECT_EQ(in.scrollDelta(), 0.0f);
    EXPECT_TRUE(clicks_.empty());

    in.setHeld(false);
    tap({0, 0});
    EXPECT_EQ(clicks_, Clicks{"A"});
    in.keyDown(Key::Back);
    engine().step();
    EXPECT_TRUE(in.getKeyDown(Key::Back));
}
