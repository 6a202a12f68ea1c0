// A banner across the top covers a strip of the screen; the selection grid and the info book keep
// out of it, so the heading stays readable and the book's home button takes taps.
#include <gtest/gtest.h>

#include "ui/ScreenInsets.h"
#include "services/sim/SimAdStage.h"
#include "screens/AppTestSupport.h"

namespace {

class BannerLayout : public apptest::AppFixture {
protected:
    void TearDown() override {
        cb::SimAdStage::instance().resetForTest();
        AppFixture::TearDown();
    }
    // The top edge of an object's rectangle and the bottom edge of the banner, in world units.
    float top(const std::string& name) {
        cb::Vec2 c[4];
        active(name)->transform().worldCorners(c);
        return std::max(c[2].y, c[3].y);
    }
    float bannerBottom() {
        cb::Vec2 c[4];
        engine().findActive("SimAdBanner")->transform().worldCorners(c);
        return std::min(c[0].y, c[1].y);
    }
};

TEST_F(BannerLayout, TheGridAndTheInfoBookKeepClearOfTheBanner) {
    startToGrid();
    const float headingAlone = top("SelectHeading");
    const int banner = cb::SimAdStage::instance().addBanner("unit test");
    step();
    EXPECT_GT(cb::ScreenInsets::top(), 0.0f);
    EXPECT_LE(top("SelectHeading"), bannerBottom()) << "the heading is under the banner";
    EXPECT_LT(top("SelectHeading"), headingAlone);

    tap("Slot1");
    tap("DetailInfo");
    ASSERT_TRUE(isActive("InfoBook"));
    EXPECT_LE(top("InfoHome"), bannerBottom()) << "the home button is under the banner";
    tap("InfoHome");
    EXPECT_FALSE(isActive("InfoBook")) << "the home button took no tap";
    EXPECT_TRUE(isActive("SelectRoot"));

    cb::SimAdStage::instance().removeBanner(banner);
    step(60);  // the grid's pop-in after the book has settled
    EXPECT_EQ(cb::ScreenInsets::top(), 0.0f);
    EXPECT_EQ(top("SelectHeading"), headingAlone) << "the layout comes back when the banner goes";
}

// The strip is kept from the moment the selection screen shows: the cards stand where they will
// stand under the banner, and stay there when it arrives, and when it never comes. Without a
// network (adverts off) no banner can come, and no strip is kept.
TEST_F(BannerLayout, TheCardsDoNotMoveWhenTheBannerArrivesOrFails) {
    struct Case {
        cb::AdMode mode;
        bool banner;  // whether one arrives
        bool strip;   // whether the strip is kept
    };
    float kept = 0, without = 0;
    for (Case c : {Case{cb::AdMode::Fill, true, true}, Case{cb::AdMode::NoFill, false, true},
                   Case{cb::AdMode::Off, false, false}}) {
        SCOPED_TRACE(cb::AdSettings::modeName(c.mode));
        launchWithAds(c.mode);
        tap("StartButton");
        for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
        ASSERT_TRUE(isActive("SelectRoot"));
        step(40);  // the page's swell is over; the banner's load (1.2 s) is not
        ASSERT_FALSE(isActive("SimAdBanner")) << "the banner came early: nothing to keep";
        const float first = top("Slot0");
        step(150);  // 2.5 s: the banner's load is over, whatever came of it
        EXPECT_EQ(isActive("SimAdBanner"), c.banner);
        EXPECT_EQ(top("Slot0"), first) << "the cards moved";
        if (c.banner) {
            EXPECT_LE(top("SelectHeading"), bannerBottom());
        }
        (c.strip ? kept : without) = first;
    }
    EXPECT_LT(kept, without) << "the strip kept for a banner is below the top of the screen";
}

}  // namespace
