// G_Data's shared components (balloon, fade, sound, rewarded video) are handles: they name the
// scene's components while it runs and read as null once a component is gone, so a caller that
// outlives a scene finds nothing rather than freed memory.
#include <gtest/gtest.h>

#include "ads/RewardVideoCtr.h"
#include "core/ScreenText.h"
#include "screens/AppTestSupport.h"
#include "sound/SoundMgr.h"
#include "testing/HeadlessBackend.h"

namespace {

using apptest::AppFixture;

class SharedSlots : public AppFixture {};

TEST_F(SharedSlots, NameTheRunningScenesComponentsAndClearWhenItGoes) {
    G_Data& data = G_Data::Instance();
    ASSERT_TRUE(data.scMsgBalloon && data.scFadeInOut && data.scSoundMgr && data.scRewardVideo);
    EXPECT_EQ(data.scMsgBalloon.get(), engine().find("Balloon")->getComponent<MsgBalloonCtr>());
    EXPECT_EQ(data.scFadeInOut.get(), engine().find("Fade")->getComponent<FadeInOutCtr>());

    cb::Engine::shutdown();
    EXPECT_EQ(data.scMsgBalloon, nullptr);
    EXPECT_EQ(data.scFadeInOut, nullptr);
    EXPECT_EQ(data.scSoundMgr, nullptr);
    EXPECT_EQ(data.scRewardVideo, nullptr);
    ScreenText::Show("after the scene");  // reaches no balloon, and touches no freed one
}

TEST_F(SharedSlots, ADestroyedBalloonIsNoLongerShown) {
    G_Data& data = G_Data::Instance();
    MsgBalloonCtr* old = data.scMsgBalloon;
    ASSERT_NE(old, nullptr);
    cb::Engine::queueDestroy(&old->object());
    step();
    EXPECT_EQ(data.scMsgBalloon, nullptr);
    EXPECT_NE(data.scFadeInOut, nullptr) << "only the destroyed component's slot clears";
    // The advert controller's failure message goes to the balloon slot: nothing to show now.
    data.scRewardVideo->HandleOnAdFailedToShow(cb::AdError{});
    ScreenText::Show(ScreenText::SaveFailed());
    step();
}

TEST_F(SharedSlots, ASceneBuiltAfterwardsRegistersItsOwn) {
    cb::Engine::shutdown();
    ASSERT_EQ(G_Data::Instance().scMsgBalloon, nullptr);
    cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 16.6667});
    scene::buildAppScene(e, 0, {});
    step(2);
    EXPECT_EQ(G_Data::Instance().scMsgBalloon.get(), engine().find("Balloon")->getComponent<MsgBalloonCtr>());
    EXPECT_EQ(G_Data::Instance().scSoundMgr.get(), engine().find("Sound")->getComponent<SoundMgr>());
}

}  // namespace
