// The rewarded-video controller and the second network's manager over recording test networks:
// which network is asked when, what a reward, a close and a failure do.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "FakeAdNetworks.h"
#include "ads/BackupVideoMgr.h"
#include "ads/RewardVideoCtr.h"

namespace adtest {
namespace {

// Both networks are installed and both components wired under an inactive parent; activating it
// comes last, so the controller has its network and its backup before it starts.
class RewardVideoTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        cb::AdSettings::current().rewardedUnitId = "unit-rw-test";
        cb::AdSettings::current().gameId = "game-test";
        first = std::make_shared<FakeAdNetwork>();
        second = std::make_shared<FakeVideoAdNetwork>();
        cb::AdNetwork::setInstance(first);
        cb::VideoAdNetwork::setInstance(second);
        cb::SceneObject& o = engine->createObject("Adverts");
        o.setActive(false);
        backup = &o.addChild("BackupVideo").addComponent<BackupVideoMgr>();
        ctr = &o.addChild("RewardVideo").addComponent<RewardVideoCtr>();
        ctr->scBackupVideo = backup;
        o.setActive(true);
    }
    // The newest advert. Call it again after a close: a reference taken earlier still means the
    // old advert, which the fake network keeps alive.
    FakeRewardedAd& current() { return *first->rewarded.back(); }

    std::shared_ptr<FakeAdNetwork> first;
    std::shared_ptr<FakeVideoAdNetwork> second;
    RewardVideoCtr* ctr = nullptr;
    BackupVideoMgr* backup = nullptr;
};

TEST_F(RewardVideoTest, CreationLoadsOneAdvertForTheUnitAndInitialisesTheSecondNetwork) {
    EXPECT_EQ(ctr->str_rw, "unit-rw-test");
    ASSERT_EQ(first->rewarded.size(), 1u);
    EXPECT_EQ(ctr->rwAd, first->rewarded[0]);
    EXPECT_EQ(current().unit, "unit-rw-test");
    EXPECT_EQ(current().loads, 1);
    EXPECT_TRUE(current().lastRequestEmpty);
    // One handler per event: a missing one would lose the event, a second would act on it twice.
    EXPECT_EQ(current().onAdLoaded.handlerCount(), 1u);
    EXPECT_EQ(current().onAdOpening.handlerCount(), 1u);
    EXPECT_EQ(current().onAdClosed.handlerCount(), 1u);
    EXPECT_EQ(current().onAdFailedToShow.handlerCount(), 1u);
    EXPECT_EQ(current().onUserEarnedReward.handlerCount(), 1u);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(second->gameId, "game-test");
    EXPECT_FALSE(second->testMode);
}

TEST_F(RewardVideoTest, LoadedAdvertIsShownAtOnceAndTheSecondNetworkIsNeverAsked) {
    current().loaded = true;
    // Ready on purpose, so that the second network stays unused by choice and not for want of a
    // video; the readyQueries of 0 below shows it was not even asked.
    second->ready = true;
    ctr->Show();
    EXPECT_EQ(current().shows, 1);
    frames(5);
    EXPECT_EQ(current().shows, 1);
    EXPECT_EQ(second->readyQueries, 0);
    EXPECT_TRUE(second->placements.empty());
    // No routine may be left running, or it would call show again in a later frame.
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RewardVideoTest, WithoutAnAdvertTheSecondNetworkPlaysAndTheFirstIsAskedOnTheNextFrame) {
    second->ready = true;
    ctr->Show();
    ASSERT_EQ(second->placements, std::vector<std::string>{"Rewarded_Android"});
    EXPECT_EQ(current().shows, 0);
    frames(1);
    EXPECT_EQ(current().shows, 1);  // asked without testing again
    // Further frames show that the delayed request is made once and not repeated.
    frames(3);
    EXPECT_EQ(current().shows, 1);
    EXPECT_TRUE(lines(cb::LogLevel::Info).empty());
    second->finish(cb::ShowResult::Finished);
    EXPECT_TRUE(G_Data::Instance().bAdSuccess);
    EXPECT_EQ(lines(cb::LogLevel::Info), std::vector<std::string>{"The ad was successfully shown."});
}

TEST_F(RewardVideoTest, NeitherNetworkReadyLogsAdFailAndStillAsksTheFirst) {
    ctr->Show();
    EXPECT_EQ(lines(cb::LogLevel::Info), std::vector<std::string>{"AD FAIL"});
    EXPECT_TRUE(second->placements.empty());
    // The first network is asked although its advert is not loaded; its onAdFailedToShow event is
    // what puts up the user's message.
    frames(1);
    EXPECT_EQ(current().shows, 1);
}

TEST_F(RewardVideoTest, EachShowIsAnIndependentRun) {
    ctr->Show();
    ctr->Show();
    // Each call starts a routine of its own that asks the first network once, so two calls give
    // two shows after one frame.
    EXPECT_EQ(engine->routineCount(), 2u);
    frames(1);
    EXPECT_EQ(current().shows, 2);
}

TEST_F(RewardVideoTest, RewardSetsTheFlagAndCloseReloadsWhetherRewardedOrNot) {
    auto firstAd = first->rewarded[0];
    firstAd->onAdClosed.raise();  // closed early: no reward
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
    ASSERT_EQ(first->rewarded.size(), 2u);
    EXPECT_EQ(ctr->rwAd, first->rewarded[1]);
    EXPECT_EQ(current().unit, "unit-rw-test");
    EXPECT_EQ(current().loads, 1);
    EXPECT_EQ(current().onAdClosed.handlerCount(), 1u);

    // The type and amount are arbitrary; the flag is all that is checked.
    current().onUserEarnedReward.raise(cb::Reward{"anything", 7});
    EXPECT_TRUE(G_Data::Instance().bAdSuccess);
    current().onAdClosed.raise();
    EXPECT_EQ(first->rewarded.size(), 3u);
    EXPECT_TRUE(G_Data::Instance().bAdSuccess);  // only the selection screen clears it
}

TEST_F(RewardVideoTest, FailedShowPutsUpTheMessageInTheDeviceLanguage) {
    struct Case {
        cb::SystemLanguage lang;
        const char* text;
    };
    const Case cases[] = {
        {cb::SystemLanguage::Korean, "광고가 로드되지 않았습니다.\r\n잠시 후 다시 시도해 주세요."},
        {cb::SystemLanguage::English, "There are no advertisements to send.\r\nPlease try again in a few minutes."},
        {cb::SystemLanguage::Japanese, "There are no advertisements to send.\r\nPlease try again in a few minutes."},
        {cb::SystemLanguage::Other, "There are no advertisements to send.\r\nPlease try again in a few minutes."},
    };
    MsgBalloonCtr& balloon = addBalloon();
    for (const Case& c : cases) {
        cb::Application::setSystemLanguage(c.lang);
        // Hidden again before each case, so activeSelf below proves that this failure brought the
        // balloon up. Japanese and Other expect the English text: of the four, Korean alone has
        // its own.
        balloon.object().setActive(false);
        current().onAdFailedToShow.raise(cb::AdError{1, "not loaded"});
        EXPECT_TRUE(balloon.object().activeSelf());
        ASSERT_NE(balloon.txMsg, nullptr);
        EXPECT_EQ(balloon.txMsg->text(), c.text);
    }
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
}

TEST_F(RewardVideoTest, FailedShowWithoutABalloonIsHarmless) {
    // The balloon may not be registered, so the handler has to cope with null; finishing without a
    // crash is the main check.
    G_Data::Instance().scMsgBalloon = nullptr;
    current().onAdFailedToShow.raise(cb::AdError{});
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
}

TEST_F(RewardVideoTest, OnlyAFinishedSecondNetworkVideoEarnsTheReward) {
    struct Case {
        cb::ShowResult result;
        cb::LogLevel level;
        const char* line;
        bool reward;
    };
    const Case cases[] = {
        {cb::ShowResult::Failed, cb::LogLevel::Error, "The ad failed to be shown.", false},
        {cb::ShowResult::Skipped, cb::LogLevel::Info, "The ad was skipped before reaching the end.", false},
        {cb::ShowResult::Finished, cb::LogLevel::Info, "The ad was successfully shown.", true},
    };
    addBalloon();
    for (const Case& c : cases) {
        // The flag and the log carry over between cases, so both are cleared; the log.size() of 1
        // then counts this case's line alone.
        G_Data::Instance().bAdSuccess = false;
        log.clear();
        second->ready = true;
        backup->ShowRewarded();
        second->finish(c.result);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].first, c.level);
        EXPECT_EQ(log[0].second, c.line);
        EXPECT_EQ(G_Data::Instance().bAdSuccess, c.reward);
        // No outcome puts up the balloon, not even Failed; that result is just logged as an error.
        EXPECT_FALSE(G_Data::Instance().scMsgBalloon->bView);
    }
}

TEST_F(RewardVideoTest, ASecondNetworkResultAfterTheManagerIsGoneIsDropped) {
    second->ready = true;
    backup->ShowRewarded();
    engine->find("Adverts")->destroy();
    frames(1);
    // The fake still holds the callback and calls it, though the manager behind it is gone, so the
    // callback has to notice that and neither set the flag nor log.
    second->finish(cb::ShowResult::Finished);
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace adtest
