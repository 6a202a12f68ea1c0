// What a screen reader says (the browser's accessible mirror reads it): on every screen and popup,
// in both languages, everything the mirror offers (cb::focusItems with the backdrops) has a name
// in the device language, and the screen has a name; a new screen and a message in the balloon
// are announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ScreenText.h"
#include "ui/Accessible.h"
#include "ui/KeyboardFocus.h"
#include "screens/AppTestSupport.h"

namespace {

// The words a screen reader must hear, written out here so a changed table shows as a failure.
const char* pick(const char* korean, const char* english) { return ScreenText::IsKorean() ? korean : english; }

bool hasHangul(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

class AccessibleNames : public apptest::AppFixture, public ::testing::WithParamInterface<cb::SystemLanguage> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        cb::accessible::listen(true);
        launchWithAds(cb::AdMode::Fill, GetParam());
    }
    void TearDown() override {
        cb::accessible::listen(false);
        cb::SimAdStage::instance().resetForTest();
        AppFixture::TearDown();
    }
    bool korean() const { return GetParam() == cb::SystemLanguage::Korean; }
    void waitMs(int ms) { step(int(std::ceil(ms / 16.6667))); }

    // Every item of the screen as it is now has a name in the device language; returns them.
    std::vector<std::string> check(const std::string& screen) {
        SCOPED_TRACE(screen);
        std::vector<std::string> names;
        const auto items = cb::focusItems(engine(), true);
        EXPECT_FALSE(items.empty());
        for (const cb::FocusItem& item : items) {
            const auto* button = static_cast<const cb::Component*>(item.owner);
            const std::string what = item.index == 0 ? button->object().name() : "item " + std::to_string(item.index);
            EXPECT_FALSE(item.label.empty()) << what << " has no name";
            // Korean names are in Hangul (a sketch's, a colour's too); English ones are plain ASCII.
            if (korean())
                EXPECT_TRUE(hasHangul(item.label)) << what << ": " << item.label;
            else
                EXPECT_FALSE(hasHangul(item.label)) << what << ": " << item.label;
            names.push_back(item.label);
        }
        EXPECT_FALSE(cb::accessible::screenName().empty());
        return names;
    }
    bool has(const std::vector<std::string>& names, const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    }
};

TEST_P(AccessibleNames, EveryButtonOfEveryScreenIsNamedInTheDeviceLanguage) {
    waitMs(500);
    EXPECT_TRUE(has(check("title"), pick("시작", "Start")));
    EXPECT_EQ(cb::accessible::screenName(), pick("컬러북", "Colorbook"));

    startToGrid();
    waitMs(2000);
    auto grid = check("grid");
    EXPECT_EQ(cb::accessible::screenName(), pick("그림을 골라요", "Choose a picture"));
    // A card says its sketch's name; a padlock says the sketch's and that it is locked.
    EXPECT_TRUE(has(grid, pick("집과 정원", "House and Garden")));
    EXPECT_TRUE(std::any_of(grid.begin(), grid.end(), [&](const std::string& n) {
        return n.find(pick("잠겼어요", "locked")) != std::string::npos;
    }));
    tap("PageNext");
    waitMs(500);
    check("grid, page 2");
    tap("PageNext");
    waitMs(500);
    EXPECT_TRUE(has(check("grid, page 3"), pick("내 그림 추가하기", "Add a picture")));
    tap("PagePrev");
    waitMs(300);
    tap("PagePrev");
    waitMs(300);

    tap("Slot0");
    waitMs(500);
    auto detail = check("detail view");
    EXPECT_EQ(cb::accessible::screenName(), pick("집과 정원", "House and Garden"));
    EXPECT_TRUE(has(detail, pick("다시 보기", "Watch again"))) << "the words shown on a button name it";
    tap("DetailBin");
    waitMs(500);
    check("clear box");
    EXPECT_EQ(cb::accessible::screenName(), pick("색칠을 지울까요?", "Clear the colouring?"));
    tap("ClearCancel");
    waitMs(300);
    tap("DetailPrint");
    waitMs(500);
    check("print choice");
    EXPECT_EQ(cb::accessible::screenName(), pick("무엇을 인쇄할까요?", "What shall we print?"));
    tap("PrintClose");
    waitMs(500);
    tap("DetailInfo");
    waitMs(500);
    check("info book");
    tap("InfoHome");
    waitMs(500);

    tap("Slot0");
    waitMs(300);
    playFromDetail();
    waitMs(800);
    auto column = check("play screen");
    EXPECT_EQ(cb::accessible::screenName(), pick("색칠하기", "Colouring"));
    EXPECT_TRUE(has(column, pick("되돌리기", "Undo")));
    for (const char* menu : {"MenuTools", "MenuPalette", "MenuZoom", "MenuClear"}) {
        tap(menu);
        waitMs(500);
        auto popup = check(std::string("popup of ") + menu);
        EXPECT_TRUE(has(popup, pick("닫기", "Close"))) << menu;
        tap("PopupClose");
        waitMs(300);
    }
    // The palette's chips say their colour and number; the chosen one is marked.
    tap("MenuPalette");
    waitMs(500);
    EXPECT_EQ(cb::accessible::screenName(), pick("색깔", "Colours"));
    const auto chips = cb::focusItems(engine(), true);
    EXPECT_EQ(std::count_if(chips.begin(), chips.end(), [](const cb::FocusItem& i) { return i.selected; }), 1);
    EXPECT_TRUE(std::any_of(chips.begin(), chips.end(), [&](const cb::FocusItem& i) {
        return i.label.find(pick(", 색 1/38", ", colour 1/38")) != std::string::npos;
    }));
    tap("PopupClose");
    waitMs(300);
    EXPECT_EQ(cb::accessible::screenName(), pick("색칠하기", "Colouring")) << "back to the play screen";

    tap("PlayHome");
    waitMs(4000);
    ASSERT_TRUE(isActive("SimAdClose"));
    check("interstitial");
    EXPECT_EQ(cb::accessible::screenName().rfind(pick("광고", "Advert"), 0), 0u);
    tap("SimAdClose");
    waitMs(500);
}

TEST_P(AccessibleNames, MessagesInTheBalloonAreAnnounced) {
    cb::accessible::takeAnnouncements();
    ScreenText::Show(ScreenText::SaveFailed());
    step(2);
    const auto said = cb::accessible::takeAnnouncements();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], ScreenText::SaveFailed());
    ScreenText::Show(ScreenText::RemoveFailed());
    step(2);
    EXPECT_EQ(cb::accessible::takeAnnouncements(), std::vector<std::string>{ScreenText::RemoveFailed()});
    // Not listening, nothing is kept.
    cb::accessible::listen(false);
    ScreenText::Show(ScreenText::SaveFailed());
    step(2);
    EXPECT_TRUE(cb::accessible::takeAnnouncements().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNames,
                         ::testing::Values(cb::SystemLanguage::English, cb::SystemLanguage::Korean),
                         [](const auto& info) {
                             return info.param == cb::SystemLanguage::Korean ? "Korean" : "English";
                         });

}  // namespace
