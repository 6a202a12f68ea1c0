// A banner across the top covers a strip of the screen; the selection grid and the info book keep
// out of it, so the heading stays readable and the book's home button takes taps.
#include <gtest/gtest.h>

#include "platform/ScreenInsets.h"
#include "platform/sim/SimAdStage.h"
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

}  // namespace
