// The simulated networks: loads take time and can fail, events arrive in a later frame, shown
// adverts are overlays with a countdown and a close button that a tap reaches, banners are strips.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/BackupVideoMgr.h"
#include "ads/RewardVideoCtr.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ScreenInsets.h"
#include "services/sim/SimAdNetwork.h"
#include "services/sim/SimVideoAdNetwork.h"
#include "testing/HeadlessBackend.h"

namespace adtest {
namespace {

// Short times keep the tests quick and fix the arithmetic: frameMs(500) steps int(29.99) + 2 = 31
// frames, about 517 ms, just past the load delay; frameMs(1000) and frameMs(600) pass the ends of
// the rewarded video and the interstitial in the same way.
class SimAdsTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        cb::AdSettings& s = cb::AdSettings::current();
        s.loadDelayMs = 500;
        s.videoLengthMs = 1000;
        s.interstitialLengthMs = 600;
        net = std::make_shared<cb::SimAdNetwork>();
        video = std::make_shared<cb::SimVideoAdNetwork>();
        cb::AdNetwork::setInstance(net);
        cb::VideoAdNetwork::setInstance(video);
    }
    cb::SimAdStage& stage() { return cb::SimAdStage::instance(); }
    cb::SceneObject* overlay() { return engine->findActive("SimAdOverlay"); }
    // A tap on an object's centre, through the input system as a finger would.
    void tap(const std::string& name) {
        cb::SceneObject* o = engine->findActive(name);
        // A failed ASSERT leaves this helper alone; the calling test runs on, so its later checks
        // can fail as well.
        ASSERT_NE(o, nullptr) << name;
        cb::Vec3 s = engine->camera().worldToScreen(o->transform().position());
        engine->input().fingerDown(0, {s.x, s.y});
        // Press and release get a frame each, so one tap moves the clock on by two frames, about
        // 33 ms.
        engine->step();
        engine->input().fingerUp(0, {s.x, s.y});
        engine->step();
    }

    std::shared_ptr<cb::SimAdNetwork> net;
    std::shared_ptr<cb::SimVideoAdNetwork> video;
};

// Counts the events of the adverts it watches. The handlers hold `this`, so an Events must not be
// moved, and must exist for as long as a watched advert can raise events.
struct Events {
    int loaded = 0, opening = 0, closed = 0, failed = 0, reward = 0;
    void watch(cb::RewardedAd& ad) {
        ad.onAdLoaded += [this] { ++loaded; };
        ad.onAdOpening += [this] { ++opening; };
        ad.onAdClosed += [this] { ++closed; };
        ad.onAdFailedToShow += [this](const cb::AdError&) { ++failed; };
        ad.onUserEarnedReward += [this](const cb::Reward&) { ++reward; };
    }
};

TEST_F(SimAdsTest, LoadTakesTheDelayAndTheEventComesInAFrame) {
    auto ad = net->createRewardedAd("u");
    Events ev;
    ev.watch(*ad);
    ad->loadAd(cb::AdRequest::Builder().build());
    EXPECT_FALSE(ad->isLoaded());
    frames(25);  // ~417 ms
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(ev.loaded, 0);
    frames(10);
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(ev.loaded, 1);
}

TEST_F(SimAdsTest, NothingLoadsWithoutFillAnEmptyUnitOrTheNetworkOff) {
    struct Case {
        cb::AdMode mode;
        std::string unit;
    };
    // Two cases fail by mode and one by an empty unit under Fill, so each cause is seen alone.
    for (const Case& c : {Case{cb::AdMode::NoFill, "u"}, Case{cb::AdMode::Off, "u"}, Case{cb::AdMode::Fill, ""}}) {
        cb::AdSettings::current().applyMode(c.mode);
        auto ad = net->createRewardedAd(c.unit);
        Events ev;
        ev.watch(*ad);
        ad->loadAd(cb::AdRequest::Builder().build());
        frameMs(cb::AdSettings::current().loadDelayMs + 100);
        EXPECT_FALSE(ad->isLoaded()) << cb::AdSettings::modeName(c.mode) << " '" << c.unit << "'";
        EXPECT_EQ(ev.loaded, 0);
        // Showing it fails, and says so in a later frame only.
        ad->show();
        // show itself must not raise the event, or the caller's handler would run in the middle of
        // its own call.
        EXPECT_EQ(ev.failed, 0);
        frames(1);
        EXPECT_EQ(ev.failed, 1);
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(SimAdsTest, FillRateIsAShareOfLoads) {
    cb::AdSettings::current().fillRate = 0.5;
    std::vector<std::shared_ptr<cb::RewardedAd>> ads;
    for (int i = 0; i < 200; ++i) {
        ads.push_back(net->createRewardedAd("u"));
        ads.back()->loadAd(cb::AdRequest::Builder().build());
    }
    frameMs(600);
    int loaded = 0;
    for (auto& a : ads) loaded += a->isLoaded();
    // With independent draws, 200 loads at 0.5 average 100 with a standard deviation of about 7.
    // The bounds are more than five deviations away, so chance alone will hardly ever break them.
    EXPECT_GT(loaded, 60);
    EXPECT_LT(loaded, 140);
}

TEST_F(SimAdsTest, RewardedVideoWatchedToItsEndRewardsThenClosesByTheButton) {
    auto ad = net->createRewardedAd("u");
    Events ev;
    ev.watch(*ad);
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    EXPECT_FALSE(cb::ScreenInsets::wholeScreen());
    ad->show();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(cb::ScreenInsets::wholeScreen()) << "the advert covers the screen";
    // Showing uses the load up; the advert needs another loadAd before it can be shown again.
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(ev.opening, 0);
    frames(1);
    EXPECT_EQ(ev.opening, 1);
    cb::Text* countdown = engine->findActive("SimAdCountdown")->getComponent<cb::Text>();
    EXPECT_NE(countdown->text().find("Reward in 1 s"), std::string::npos) << countdown->text();
    frameMs(1000);
    EXPECT_EQ(ev.reward, 1);
    // The reward is given at the countdown's end, before any close, and the close below must not
    // give it again.
    EXPECT_EQ(ev.closed, 0);
    EXPECT_TRUE(stage().overlayCompleted());
    EXPECT_TRUE(cb::ScreenInsets::wholeScreen()) << "rewarded, and still on the screen";
    tap("SimAdClose");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(cb::ScreenInsets::wholeScreen());
    EXPECT_EQ(ev.closed, 1);
    EXPECT_EQ(ev.reward, 1);
}

// The close control is one large target: a tap on its words or near its ends closes the advert.
// Its texts follow the device's language.
TEST_F(SimAdsTest, TheWholeCloseControlClosesAndSpeaksTheDevicesLanguage) {
    auto ad = net->createRewardedAd("u");
    Events ev;
    ev.watch(*ad);
    // Loads and shows the same advert again on each call; its ASSERTs leave the lambda, not the
    // test.
    auto showOne = [&] {
        ad->loadAd(cb::AdRequest::Builder().build());
        frameMs(500);
        ASSERT_TRUE(ad->isLoaded());
        ad->show();
        frames(1);
        ASSERT_NE(overlay(), nullptr);
    };
    showOne();
    cb::SceneObject* close = engine->findActive("SimAdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_GE(close->transform().rectSize().x, 600.0f);
    EXPECT_GE(close->transform().rectSize().y, 110.0f);
    tap("SimAdCloseLabel");
    EXPECT_EQ(overlay(), nullptr) << "the close text takes no tap";

    showOne();
    // Looked up anew, because the pointer above belongs to the overlay that was just closed.
    close = engine->findActive("SimAdClose");
    const cb::Vec2 c = close->transform().worldRectCenter();
    // 0.45 of the width left of the centre is just inside the end: on a control 600 wide that is
    // 270 of the 300 units to the edge.
    const cb::Vec3 s = engine->camera().worldToScreen({c.x - close->transform().rectSize().x * 0.45f, c.y, 0});
    engine->input().fingerDown(0, {s.x, s.y});
    engine->step();
    engine->input().fingerUp(0, {s.x, s.y});
    engine->step();
    EXPECT_EQ(overlay(), nullptr) << "the end of the close control takes no tap";

    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    showOne();
    auto text = [&](const char* name) { return engine->findActive(name)->getComponent<cb::Text>()->text(); };
    EXPECT_EQ(text("SimAdTitle"), "보상형 동영상");
    EXPECT_EQ(text("SimAdCloseLabel"), "X  닫기 (보상 없음)");
    EXPECT_NE(text("SimAdCountdown").find("초 뒤에 보상을 받아요"), std::string::npos) << text("SimAdCountdown");
    // Once the reward is earned the label drops its warning that closing gives none.
    frameMs(1000);
    EXPECT_EQ(text("SimAdCloseLabel"), "X  광고 닫기");
    tap("SimAdClose");
    EXPECT_EQ(ev.closed, 3);
    cb::Application::setSystemLanguage(cb::SystemLanguage::English);
}

TEST_F(SimAdsTest, ClosingARewardedVideoEarlyEarnsNothing) {
    auto ad = net->createRewardedAd("u");
    Events ev;
    ev.watch(*ad);
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    ad->show();
    frames(10);
    tap("SimAdClose");
    // Far past the video's 1000 ms, so a countdown still running after the close would show up as
    // a reward.
    frameMs(2000);
    EXPECT_EQ(ev.closed, 1);
    EXPECT_EQ(ev.reward, 0);
}

TEST_F(SimAdsTest, TheOverlayTakesEveryPressAwayFromTheScene) {
    cb::SceneObject& o = engine->createObject("Under");
    // Large enough to lie behind the advert's picture and its close button, so a press that got
    // through at either would count as a click.
    o.transform().setSizeDelta({1920, 1080});
    o.addComponent<cb::Image>();
    int clicks = 0;
    o.addComponent<cb::Button>().setOnClick([&] { ++clicks; });
    auto ad = net->createRewardedAd("u");
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    ad->show();
    tap("SimAdPicture");
    EXPECT_EQ(clicks, 0);
    tap("SimAdClose");
    frames(1);
    // The counter-check: with the advert gone the same button takes a tap, so the 0 above was the
    // overlay's doing.
    tap("Under");
    EXPECT_EQ(clicks, 1);
}

// While a full-screen advert shows, the back key is the advert's: it closes it where closing is
// allowed, else does nothing, and the scene behind never sees it.
TEST_F(SimAdsTest, BackGoesToTheAdvertNeverToTheSceneBehind) {
    struct BackCounter : cb::Component {
        int seen = 0;
        // getKeyDown is added as 0 or 1, so `seen` counts the frames in which this component saw
        // the press.
        void update() override { seen += cb::Engine::get().input().getKeyDown(cb::Key::Back); }
    };
    auto& behind = engine->createObject("Behind").addComponent<BackCounter>();
    // One press and two frames; the count of 1 at the end of the test shows that a press is seen
    // in a single frame.
    auto back = [&] {
        engine->input().keyDown(cb::Key::Back);
        engine->step();
        engine->step();
    };

    // An interstitial before its countdown ends: back does nothing at all.
    auto inter = net->createInterstitialAd("i");
    int interClosed = 0;
    inter->onAdClosed += [&] { ++interClosed; };
    inter->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    inter->show();
    // About 33 ms into the 600 ms countdown, where closing is still refused.
    frames(2);
    ASSERT_NE(overlay(), nullptr);
    back();
    EXPECT_NE(overlay(), nullptr) << "closed before its countdown";
    EXPECT_EQ(behind.seen, 0);
    // After the countdown back closes it.
    frameMs(600);
    back();
    EXPECT_EQ(overlay(), nullptr);
    frames(2);
    EXPECT_EQ(interClosed, 1);
    EXPECT_EQ(behind.seen, 0);

    // A rewarded video can be closed early: back closes it (and earns nothing).
    Events ev;
    auto ad = net->createRewardedAd("u");
    ev.watch(*ad);
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    ad->show();
    frames(2);
    ASSERT_NE(overlay(), nullptr);
    back();
    EXPECT_EQ(overlay(), nullptr);
    frames(2);
    EXPECT_EQ(ev.closed, 1);
    EXPECT_EQ(ev.reward, 0);
    EXPECT_EQ(behind.seen, 0);

    // With no advert up the scene has its back key again.
    back();
    // Shows that the counter works, and so that the zeros above came from the advert taking the
    // key.
    EXPECT_EQ(behind.seen, 1);
}

TEST_F(SimAdsTest, InterstitialClosesOnlyAfterItsCountdown) {
    auto ad = net->createInterstitialAd("i");
    int closed = 0;
    ad->onAdClosed += [&] { ++closed; };
    ad->show();  // not loaded: nothing
    frames(2);
    EXPECT_EQ(overlay(), nullptr);
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    frames(2);
    // Before the countdown ends there is no close button to tap, and pressing close on the stage
    // directly is refused too.
    EXPECT_EQ(engine->findActive("SimAdClose"), nullptr);
    EXPECT_FALSE(stage().pressClose());
    frameMs(600);
    tap("SimAdClose");
    EXPECT_EQ(closed, 1);
    ad->destroy();
    // destroy is final: this load is ignored, and about 617 ms later there is still no advert.
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(600);
    EXPECT_FALSE(ad->isLoaded());
}

TEST_F(SimAdsTest, BannerIsAStripAtTheTopUntilDestroyed) {
    auto b = net->createBannerView("b", cb::AdSize::SmartBanner, cb::AdPosition::Top);
    b->loadAd(cb::AdRequest::Builder().build());
    EXPECT_EQ(stage().bannerCount(), 0u);
    frameMs(500);
    ASSERT_EQ(stage().bannerCount(), 1u);
    cb::SceneObject* strip = engine->findActive("SimAdBanner");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->transform().sizeDelta().x, 1920.0f);
    EXPECT_GT(strip->transform().position().y, 400.0f);
    b->destroy();
    frames(1);
    EXPECT_EQ(stage().bannerCount(), 0u);
    EXPECT_EQ(engine->findActive("SimAdBanner"), nullptr);
    // A banner destroyed while loading never appears.
    auto c = net->createBannerView("b", cb::AdSize::SmartBanner, cb::AdPosition::Top);
    c->loadAd(cb::AdRequest::Builder().build());
    c->destroy();
    // Runs past the 500 ms delay, to the point where the load would have put up the strip.
    frameMs(600);
    EXPECT_EQ(stage().bannerCount(), 0u);
}

TEST_F(SimAdsTest, DroppedAdvertsTakeTheirEventsWithThem) {
    int calls = 0;
    {
        auto ad = net->createRewardedAd("u");
        ad->onAdLoaded += [&] { ++calls; };
        ad->onAdFailedToShow += [&](const cb::AdError&) { ++calls; };
        ad->loadAd(cb::AdRequest::Builder().build());
        // Not loaded yet, so this leaves a failure event waiting beside the pending load when `ad`
        // is dropped at the end of the block. Neither may run its handler afterwards.
        ad->show();
    }
    frameMs(1000);
    EXPECT_EQ(calls, 0);
}

TEST_F(SimAdsTest, SecondNetworkBecomesReadyAndReportsSkippedFinishedAndFailed) {
    EXPECT_FALSE(video->isReady());
    // Indexed by ShowResult, so the array relies on its values being 0 to 2.
    int results[3] = {0, 0, 0};
    cb::ShowOptions opts;
    opts.resultCallback = [&](cb::ShowResult r) { ++results[int(r)]; };
    video->show("Rewarded_Android", opts);  // before initialise
    frames(1);
    EXPECT_EQ(results[int(cb::ShowResult::Failed)], 1);

    video->initialize("g", false);
    EXPECT_FALSE(video->isReady());
    frameMs(500);
    ASSERT_TRUE(video->isReady());
    video->show("Rewarded_Android", opts);
    // Showing uses the ready video up; another is ready within frameMs(500) of the close below,
    // with no second initialize.
    EXPECT_FALSE(video->isReady());
    frames(5);
    tap("SimAdClose");
    EXPECT_EQ(results[int(cb::ShowResult::Skipped)], 1);
    frameMs(500);
    ASSERT_TRUE(video->isReady());
    video->show("Rewarded_Android", opts);
    frameMs(1000);
    EXPECT_EQ(results[int(cb::ShowResult::Finished)], 0);  // reported when closed
    tap("SimAdClose");
    EXPECT_EQ(results[int(cb::ShowResult::Finished)], 1);
}

TEST_F(SimAdsTest, OneFullScreenAdvertAtATime) {
    auto a = net->createRewardedAd("u");
    auto b = net->createRewardedAd("u");
    Events eb;
    eb.watch(*b);
    a->loadAd(cb::AdRequest::Builder().build());
    b->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    a->show();
    b->show();
    frames(1);
    EXPECT_EQ(eb.failed, 1);
    EXPECT_EQ(eb.opening, 0);
}

TEST_F(SimAdsTest, AStageOutlivesAnEngineRestart) {
    auto ad = net->createRewardedAd("u");
    ad->loadAd(cb::AdRequest::Builder().build());
    frames(2);
    // Two frames are about 33 ms, so the load is still under way when its engine goes. The stage
    // and the advert have to carry on with the next engine.
    cb::Engine::shutdown();
    engine = &cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1280, 720), {.fixedFrameMs = 16.6667});
    ad->loadAd(cb::AdRequest::Builder().build());
    frameMs(500);
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_NE(overlay(), nullptr);
}

// The app's controllers over the simulated networks, start to end.
class SimRewardFlowTest : public SimAdsTest {
protected:
    // Not called from SetUp, because a test may have to set the fill mode or the language before
    // the controllers start and make their first load.
    void build() {
        addBalloon();
        cb::SceneObject& o = engine->createObject("Adverts");
        o.setActive(false);
        backup = &o.addChild("BackupVideo").addComponent<BackupVideoMgr>();
        ctr = &o.addChild("RewardVideo").addComponent<RewardVideoCtr>();
        ctr->scBackupVideo = backup;
        o.setActive(true);
    }
    RewardVideoCtr* ctr = nullptr;
    BackupVideoMgr* backup = nullptr;
};

TEST_F(SimRewardFlowTest, WatchedFirstNetworkVideoRewardsAndTheNextAdvertLoads) {
    build();
    frameMs(500);
    ASSERT_TRUE(ctr->rwAd->isLoaded());
    // Holding the old advert also keeps its address from being reused, which could make the two
    // pointers compare equal.
    auto old = ctr->rwAd;
    ctr->Show();
    frameMs(1000);
    EXPECT_TRUE(G_Data::Instance().bAdSuccess);
    tap("SimAdClose");
    EXPECT_NE(ctr->rwAd, old);
    frameMs(500);
    EXPECT_TRUE(ctr->rwAd->isLoaded());
    EXPECT_TRUE(video->calls().size() == 1);  // initialise only
}

TEST_F(SimRewardFlowTest, NoFillEverywhereShowsTheMessageAndLogsAdFail) {
    cb::AdSettings::current().applyMode(cb::AdMode::NoFill);
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    build();
    frameMs(1500);
    ctr->Show();
    // Show logs at once, the first network is asked a frame later, and its failure event takes
    // another frame before the balloon is up.
    frames(3);
    EXPECT_EQ(lines(cb::LogLevel::Info), std::vector<std::string>{"AD FAIL"});
    MsgBalloonCtr* balloon = G_Data::Instance().scMsgBalloon;
    EXPECT_TRUE(balloon->bView);
    EXPECT_EQ(balloon->txMsg->text(), RewardVideoCtr::NoAdMessage());
    // rfind from 0 tests the start of the text. It pins the Korean message, since the comparison
    // with NoAdMessage would hold in any language.
    EXPECT_EQ(balloon->txMsg->text().rfind("광고가", 0), 0u);
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(SimRewardFlowTest, SecondNetworkVideoStandsInWhenTheFirstHasNone) {
    build();
    // The empty unit is what keeps it from loading while the second network becomes ready.
    ctr->rwAd = net->createRewardedAd("");  // an advert that will never load
    ctr->Handle(ctr->rwAd);
    frameMs(500);
    ASSERT_TRUE(video->isReady());
    ctr->Show();
    ASSERT_NE(overlay(), nullptr);
    frameMs(1000);
    tap("SimAdClose");
    frames(1);
    EXPECT_TRUE(G_Data::Instance().bAdSuccess);
    // One line alone: the second network's video was found, so no "AD FAIL" was logged.
    EXPECT_EQ(lines(cb::LogLevel::Info), std::vector<std::string>{"The ad was successfully shown."});
}

}  // namespace
}  // namespace adtest
