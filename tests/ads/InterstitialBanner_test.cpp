// The interstitial singleton and the banner component over a recording test network.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "FakeAdNetworks.h"
#include "ads/BannerAdScript.h"
#include "ads/G_Interstitial_Pg.h"

namespace adtest {
namespace {

// The settings are filled after the base SetUp, which resets them, and before a test first calls
// Instance(), whose keys are expected to match them.
class InterstitialTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        cb::AdSettings::current().interstitialUnitId = "unit-int-app";
        cb::AdSettings::current().testInterstitialUnitId = "unit-int-test";
        cb::AdSettings::current().bannerUnitId = "unit-banner";
        net = std::make_shared<FakeAdNetwork>();
        cb::AdNetwork::setInstance(net);
    }
    std::shared_ptr<FakeAdNetwork> net;
};

TEST_F(InterstitialTest, KeysComeFromTheSettings) {
    G_Interstitial_Pg& pg = G_Interstitial_Pg::Instance();
    EXPECT_EQ(pg.mInterstitialAd_Key, "unit-int-app");
    EXPECT_EQ(pg.mTestKey, "unit-int-test");
    EXPECT_FALSE(pg.bTest);
    EXPECT_FALSE(pg.bInit);
    EXPECT_EQ(pg.mInterstitialAd, nullptr);
}

TEST_F(InterstitialTest, ShowBeforeInitInitialisesThenStartsAnotherLoadAndShowsNothing) {
    G_Interstitial_Pg& pg = G_Interstitial_Pg::Instance();
    pg.ShowAD();
    EXPECT_TRUE(pg.bInit);
    // One advert comes from the initialising and one from the reload, because the first is not
    // loaded when ShowAD looks at it. The fake never loads by itself, so neither is shown.
    ASSERT_EQ(net->interstitials.size(), 2u);
    for (auto& ad : net->interstitials) {
        EXPECT_EQ(ad->unit, "unit-int-app");
        EXPECT_EQ(ad->loads, 1);
        EXPECT_TRUE(ad->lastRequestEmpty);
        EXPECT_EQ(ad->shows, 0);
        EXPECT_EQ(ad->destroys, 0);  // the first is dropped, not destroyed
    }
    EXPECT_EQ(pg.mInterstitialAd, net->interstitials[1]);
}

TEST_F(InterstitialTest, LoadedInterstitialIsShownAndItsCloseDestroysItAndLoadsTheNext) {
    G_Interstitial_Pg& pg = G_Interstitial_Pg::Instance();
    pg.Init();
    ASSERT_EQ(net->interstitials.size(), 1u);
    auto ad = net->interstitials[0];
    // Set by hand, since the fake's loadAd leaves it false; without it ShowAD would ask for a
    // second advert instead.
    ad->loaded = true;
    pg.ShowAD();
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(net->interstitials.size(), 1u);
    ad->onAdClosed.raise();
    EXPECT_EQ(ad->destroys, 1);
    ASSERT_EQ(net->interstitials.size(), 2u);
    EXPECT_EQ(pg.mInterstitialAd, net->interstitials[1]);
    EXPECT_EQ(net->interstitials[1]->loads, 1);
    // The replacement needs its own close handler, or the chain of reloads would end after one
    // advert; two handlers would load twice at one close.
    EXPECT_EQ(net->interstitials[1]->onAdClosed.handlerCount(), 1u);
    pg.ShowAD();  // not loaded yet: a fresh load, nothing shown
    EXPECT_EQ(net->interstitials.size(), 3u);
    EXPECT_EQ(net->interstitials[1]->shows, 0);
}

// Covers the three places an advert is made: Init, the reload of an unloaded one and the reload
// after a close. That gives three adverts, and none may carry the app's unit.
TEST_F(InterstitialTest, TestModeRequestsTheTestUnitEveryTime) {
    G_Interstitial_Pg& pg = G_Interstitial_Pg::Instance();
    pg.bTest = true;
    pg.Init();
    pg.ShowAD();  // not loaded: reload
    net->interstitials.back()->loaded = true;
    pg.ShowAD();
    net->interstitials.back()->onAdClosed.raise();
    ASSERT_EQ(net->interstitials.size(), 3u);
    for (auto& ad : net->interstitials) EXPECT_EQ(ad->unit, "unit-int-test");
}

class BannerTest : public InterstitialTest {
protected:
    BannerAdScript& addBanner(cb::SceneObject& parent, const std::string& name) {
        cb::SceneObject& o = parent.addChild(name);
        // Inactive before the component goes on, so the first request comes when the test
        // activates the object.
        o.setActive(false);
        return o.addComponent<BannerAdScript>();
    }
};

TEST_F(BannerTest, EveryActivationRequestsABannerAtTheTopAndDeactivationDestroysIt) {
    cb::SceneObject& screen = engine->createObject("Screen");
    BannerAdScript& b = addBanner(screen, "Banner");
    // Three rounds, so a flag or view left over from one round would stop the next: after round 3
    // there must be three views.
    for (int round = 1; round <= 3; ++round) {
        b.object().setActive(true);
        ASSERT_EQ(net->banners.size(), size_t(round));
        auto& view = *net->banners.back();
        EXPECT_EQ(view.unit, "unit-banner");
        EXPECT_EQ(view.size, cb::AdSize::SmartBanner);
        EXPECT_EQ(view.position, cb::AdPosition::Top);
        EXPECT_EQ(view.loads, 1);
        EXPECT_TRUE(view.lastRequestEmpty);
        EXPECT_TRUE(b.request.has_value());
        EXPECT_TRUE(BannerAdScript::isAdsBannerLoaded);
        b.object().setActive(false);
        EXPECT_EQ(view.destroys, 1);
        EXPECT_EQ(b.bannerview, nullptr);
        EXPECT_FALSE(BannerAdScript::isAdsBannerLoaded);
    }
    // Deactivating the parent counts as well.
    b.object().setActive(true);
    // The banner's own active flag stays on; it is the parent going off that must destroy the
    // view.
    screen.setActive(false);
    EXPECT_EQ(net->banners.back()->destroys, 1);
}

// The static isAdsBannerLoaded is shared by the instances, so while A's banner is up, B's
// activation asks for none. B must then leave the flag alone when it goes off, and can have a
// banner of its own once A's is destroyed.
TEST_F(BannerTest, TwoActiveInstancesMakeOneBanner) {
    cb::SceneObject& screen = engine->createObject("Screen");
    BannerAdScript& a = addBanner(screen, "BannerA");
    BannerAdScript& b = addBanner(screen, "BannerB");
    a.object().setActive(true);
    b.object().setActive(true);
    ASSERT_EQ(net->banners.size(), 1u);
    EXPECT_EQ(b.bannerview, nullptr);
    // The instance without a banner leaves the other's alone.
    b.object().setActive(false);
    EXPECT_EQ(net->banners[0]->destroys, 0);
    EXPECT_TRUE(BannerAdScript::isAdsBannerLoaded);
    a.object().setActive(false);
    EXPECT_EQ(net->banners[0]->destroys, 1);
    EXPECT_FALSE(BannerAdScript::isAdsBannerLoaded);
    b.object().setActive(true);
    EXPECT_EQ(net->banners.size(), 2u);
    EXPECT_NE(b.bannerview, nullptr);
}

}  // namespace
}  // namespace adtest
