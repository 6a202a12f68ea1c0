// Calm motion: with reduced motion the title's bobbing start button and the padlocks' breathing
// stand still, the simulated advert keeps one colour, the finder's spots hold a steady highlight
// instead of breathing, and the app works the same.
#include <gtest/gtest.h>

#include <set>

#include "os/Application.h"
#include "engine/Graphic.h"
#include "ui/Image.h"
#include "screens/AppTestSupport.h"

namespace {

class ReducedMotion : public apptest::AppFixture {};

TEST_F(ReducedMotion, LoopingDecorationsStandStillAndTheAppStillWorks) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "reduced motion" : "full motion");
        launchWithAds(cb::AdMode::Fill);
        cb::Application::setReducedMotion(calm);
        step(60);
        std::set<float> bob;
        for (int i = 0; i < 40; ++i) {
            step();
            bob.insert(engine().find("StartBob")->transform().localPosition().y);
        }
        EXPECT_EQ(bob.size() == 1, calm) << "the start button's bob";
        startToGrid();
        std::set<float> breath;
        for (int i = 0; i < 40; ++i) {
            step();
            breath.insert(engine().find("LockIcon3")->transform().localScale().x);
        }
        EXPECT_EQ(breath.size() == 1, calm) << "the padlock's breathing";
        tap("Lock3");
        step(30);
        ASSERT_TRUE(isActive("SimAdPicture")) << "the rewarded video plays";
        std::set<float> hue;
        for (int i = 0; i < 40; ++i) {
            step();
            hue.insert(engine().find("SimAdPicture")->getComponent<cb::Image>()->color().r);
        }
        EXPECT_EQ(hue.size() == 1, calm) << "the advert's colours";
        cb::Application::setReducedMotion(false);
    }
}

TEST_F(ReducedMotion, TheFindersSpotsHoldASteadyHighlight) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "reduced motion" : "full motion");
        launch();
        cb::Application::setReducedMotion(calm);
        startToGrid();
        tap("Slot0");
        step(30);
        playFromDetail();
        step(30);
        tap("PlayFinder");
        ASSERT_TRUE(isActive("Spots"));
        std::set<float> alpha;
        for (int i = 0; i < 90; ++i) {  // 1.5 s, a breath and a half
            step();
            alpha.insert(active("Spots")->getComponent<cb::Graphic>()->color().a);
        }
        if (calm) {
            EXPECT_EQ(alpha.size(), 1u) << "the spots stand still";
            EXPECT_GT(*alpha.begin(), 0.4f) << "a clear highlight";
        } else {
            EXPECT_GT(*alpha.rbegin() - *alpha.begin(), 0.3f) << "the spots breathe";
        }
        cb::Application::setReducedMotion(false);
    }
}

}  // namespace
