// Touch targets on a phone: the app at 844 x 390 CSS pixels at 3x (2532 x 1170 device pixels)
// with adverts on, every screen and popup in turn. Every button a finger can reach there (the
// press at its centre lands on it) has a touch rectangle of at least 48 CSS pixels each way and
// keeps at least 8 CSS pixels from every other; and undo stands well apart from home, whose press
// leaves the picture (and may bring a full-screen advert).
//
// Two kinds of pairs are not neighbours: a button inside another's rectangle (a lock over its
// card, which takes the card's presses), and a backdrop, a button over a quarter of the screen or
// more whose press closes what is open over it (the popups' dim).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ui/ScreenButtons.h"
#include "screens/AppTestSupport.h"
#include "testing/HeadlessBackend.h"

namespace {

constexpr int kDeviceW = 2532, kDeviceH = 1170;
constexpr float kCss = 3.0f;  // device pixels per CSS pixel
constexpr float kMinSide = 48, kMinGap = 8;

class TouchTargets : public apptest::AppFixture {
protected:
    std::unique_ptr<cb::Backend> makeBackend() override {
        return std::make_unique<cb::HeadlessBackend>(kDeviceW, kDeviceH);
    }
    // The simulated adverts fill, so the banner, the rewarded video and the interstitial are all on
    // show in their turn.
    void SetUp() override {
        AppFixture::SetUp();
        launchWithAds(cb::AdMode::Fill);
    }
    void TearDown() override {
        cb::SimAdStage::instance().resetForTest();
        AppFixture::TearDown();
    }
    void waitMs(int ms) { step(int(std::ceil(ms / 16.6667))); }

    struct Box {
        std::string name;
        float x0, y0, x1, y1;  // CSS pixels
        float w() const { return x1 - x0; }
        float h() const { return y1 - y0; }
        bool contains(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    };
    static float gap(const Box& a, const Box& b) {
        const float dx = std::max({0.0f, b.x0 - a.x1, a.x0 - b.x1}), dy = std::max({0.0f, b.y0 - a.y1, a.y0 - b.y1});
        return std::hypot(dx, dy);
    }
    std::vector<Box> boxes() {
        std::vector<Box> out;
        for (const cb::ScreenButton& s : cb::screenButtons(engine()))
            out.push_back({s.button->object().name(), s.x0 / kCss, s.y0 / kCss, s.x1 / kCss, s.y1 / kCss});
        return out;
    }
    // Checks every reachable button of the screen as it is now; returns their names.
    std::vector<std::string> check(const std::string& screen) {
        SCOPED_TRACE(screen);
        const std::vector<Box> all = boxes();
        EXPECT_FALSE(all.empty());
        const float screenArea = float(kDeviceW) * float(kDeviceH) / (kCss * kCss);
        auto backdrop = [&](const Box& b) { return b.w() * b.h() >= screenArea / 4; };
        std::vector<std::string> names;
        for (const Box& b : all) {
            names.push_back(b.name);
            EXPECT_GE(b.w(), kMinSide) << b.name << " is " << b.w() << " CSS px wide";
            EXPECT_GE(b.h(), kMinSide) << b.name << " is " << b.h() << " CSS px high";
        }
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Box &a = all[i], &b = all[j];
                if (a.contains(b) || b.contains(a) || backdrop(a) || backdrop(b)) continue;
                EXPECT_GE(gap(a, b), kMinGap) << a.name << " and " << b.name << " are " << gap(a, b) << " CSS px apart";
            }
        return names;
    }
    bool has(const std::vector<std::string>& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    }
    Box box(const std::string& name) {
        for (const Box& b : boxes())
            if (b.name == name) return b;
        ADD_FAILURE() << name << " is not reachable";
        return {};
    }
};

TEST_F(TouchTargets, EveryButtonOnEveryScreenIsFingerSizedAndApart) {
    waitMs(1000);
    EXPECT_TRUE(has(check("title"), "StartButton"));

    startToGrid();
    waitMs(2000);  // the banner arrives
    ASSERT_TRUE(isActive("SimAdBanner")) << "the banner is part of the phone's selection screen";
    auto grid = check("grid, page 1");
    EXPECT_TRUE(has(grid, "Slot0") && has(grid, "Lock3") && has(grid, "PagePrev") && has(grid, "PageNext"));
    tap("PageNext");
    waitMs(500);
    check("grid, page 2");
    tap("PagePrev");
    waitMs(500);

    tap("Slot0");
    waitMs(500);
    auto detail = check("detail view");
    for (const char* n : {"DetailHome", "DetailPlay", "DetailBin", "DetailInfo", "DetailSave", "DetailReplay",
                          "DetailSaveReplay", "DetailPrint"})
        EXPECT_TRUE(has(detail, n)) << n;
    tap("DetailPrint");
    waitMs(500);
    auto print = check("print choice");
    EXPECT_TRUE(has(print, "PrintPage") && has(print, "PrintColouring") && has(print, "PrintClose"));
    EXPECT_FALSE(has(print, "DetailPlay")) << "the veil keeps the detail view's buttons out of reach";
    tap("PrintClose");
    waitMs(300);
    tap("DetailBin");
    waitMs(500);
    auto clear = check("clear box");
    EXPECT_TRUE(has(clear, "ClearConfirm") && has(clear, "ClearCancel"));
    EXPECT_FALSE(has(clear, "DetailPlay")) << "the veil keeps the detail view's buttons out of reach";
    tap("ClearCancel");
    waitMs(300);
    tap("DetailInfo");
    waitMs(500);
    EXPECT_TRUE(has(check("info book"), "InfoHome"));
    tap("InfoHome");
    waitMs(500);

    tap("Slot0");
    waitMs(300);
    playFromDetail();
    waitMs(800);
    auto column = check("play screen");
    for (const char* n :
         {"PlayHome", "PlayUndo", "PlayRedo", "MenuTools", "MenuPalette", "MenuZoom", "PlayFinder", "MenuClear"})
        EXPECT_TRUE(has(column, n)) << n;
    // Undo and redo are a whole button's height and more away from home.
    EXPECT_GE(gap(box("PlayHome"), box("PlayUndo")), kMinSide);
    EXPECT_GE(gap(box("PlayHome"), box("PlayRedo")), kMinSide);
    for (const char* menu : {"MenuTools", "MenuPalette", "MenuZoom", "MenuClear"}) {
        tap(menu);
        waitMs(500);
        auto popup = check(std::string("popup of ") + menu);
        EXPECT_TRUE(has(popup, "PopupClose")) << menu;
        tap("PopupClose");
        waitMs(300);
    }
    tap("MenuTools");
    waitMs(300);
    EXPECT_TRUE(has(check("tool box"), "Tool5"));
    tap("PopupClose");
    waitMs(300);

    // Leaving the picture shows the interstitial; its close button comes when it may be closed.
    tap("PlayHome");
    waitMs(4000);
    ASSERT_TRUE(isActive("SimAdClose")) << "no interstitial to close";
    EXPECT_TRUE(has(check("interstitial"), "SimAdClose"));
    tap("SimAdClose");
    waitMs(500);

    // A locked sketch's padlock plays the rewarded video, closable at once.
    tap("DetailHome");
    waitMs(500);
    tap("Lock3");
    waitMs(500);
    ASSERT_TRUE(isActive("SimAdClose")) << "no rewarded video";
    EXPECT_TRUE(has(check("rewarded video"), "SimAdClose"));
}

}  // namespace
