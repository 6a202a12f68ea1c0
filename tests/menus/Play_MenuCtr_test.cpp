// The tool menu and its popups: icons, swatches and stamps per tool, change detection, the
// popup's box switching, tool choice and the clear answers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/G_Data.h"
#include "menus/MenuFixture.h"
#include "menus/Play_MenuCtr.h"
#include "menus/Play_MenuPaletteBox.h"
#include "menus/Play_MenuPopupCtr.h"
#include "os/Application.h"
#include "paper/PlayMgr.h"
#include "paper/PlaySpotFinder.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

namespace {

using T = G_Def::TOOLS;

class MenuCtrTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        cb::Application::setSystemLanguage(cb::SystemLanguage::English);
        screen_ = &engine_->createObject("Play");
        screen_->setActive(false);
        cb::SceneObject& menu = screen_->addChild("Menu");
        imgTool_ = &menu.addChild("Tool").addComponent<cb::Image>();
        imgColor_ = &menu.addChild("Swatch").addComponent<cb::Image>();
        imgBin_ = &menu.addChild("Bin").addComponent<cb::Image>();

        popupObj_ = &screen_->addChild("Popup");
        popup_ = &popupObj_->addComponent<Play_MenuPopupCtr>();
        for (int i = 0; i < 4; ++i) boxes_[i] = &popupObj_->addChild("Box" + std::to_string(i));
        popup_->Wire(
            {.goToolsBox = boxes_[0], .goPaletteBox = boxes_[1], .goZoomCtr = boxes_[2], .goClearBox = boxes_[3]});
        cb::SceneObject& wheel = boxes_[1]->addChild("Wheel");
        wheel.addComponent<cb::Image>().setSprite(cb::Resources::loadSprite("menu/palette/wheel"));
        palette_ = &boxes_[1]->addComponent<Play_MenuPaletteBox>();
        cb::SceneObject& grid = boxes_[1]->addChild("Grid");
        palette_->Wire({.goType01 = &wheel,
                        .goType02 = &grid,
                        .goColorRing = &wheel.addChild("ColorRing"),
                        .goPatternRing = &grid.addChild("PatternRing")});

        // The tool box: six buttons in a row, each with its icon, and the mark behind them.
        toolMark_ = &boxes_[0]->addChild("Mark");
        toolMark_->transform().setLocalPosition({0, -7, 0});
        for (int t = 0; t < 6; ++t) {
            cb::SceneObject& button = boxes_[0]->addChild("Tool" + std::to_string(t));
            button.transform().setLocalPosition({-475.0f + 190.0f * float(t), 0, 0});
            boxIcons_[size_t(t)] = &button.addChild("Icon").addComponent<cb::Image>();
        }

        // The canvas and the finder stay uncreated: the menu's tests open no sketch.
        cb::SceneObject& canvas = engine_->createObject("Canvas");
        canvas.setActive(false);
        auto& play = canvas.addComponent<PlayMgr>();
        auto& finder = canvas.addComponent<PlaySpotFinder>();
        cb::SceneObject& badge = canvas.addChild("Badge");
        finder.Wire({.scPlayMgr = &play,
                     .riSpots = &canvas.addChild("Spots").addComponent<cb::RawImage>(),
                     .goBadge = &badge,
                     .imgBadgeBack = &badge.addComponent<cb::Image>(),
                     .txCount = &badge.addChild("Count").addComponent<cb::Text>()});

        menu_ = &menu.addComponent<Play_MenuCtr>();
        menu_->Wire({.scPlayMgr = &play,
                     .scPopup = popup_,
                     .scPaletteBox = palette_,
                     .ImgTool = imgTool_,
                     .ImtColor = imgColor_,
                     .ImgBinText = imgBin_,
                     .arrToolIcon = boxIcons_,
                     .goToolMark = toolMark_,
                     .btUndo = &menu.addChild("Undo").addComponent<cb::Button>(),
                     .btRedo = &menu.addChild("Redo").addComponent<cb::Button>(),
                     .scSpotFinder = &finder});
    }
    void enter() {
        screen_->setActive(true);
        takeClicks();
    }
    std::string iconName() const { return imgTool_->sprite()->name; }
    std::string swatchName() const { return imgColor_->sprite()->name; }
    std::vector<std::string> boxIconNames() const {
        std::vector<std::string> v;
        for (auto* i : boxIcons_) v.push_back(i->sprite()->name);
        return v;
    }
    std::vector<bool> shownBoxes() const {
        std::vector<bool> v;
        for (auto* b : boxes_) v.push_back(b->activeSelf());
        return v;
    }

    cb::SceneObject* screen_ = nullptr;
    cb::SceneObject* popupObj_ = nullptr;
    cb::SceneObject* boxes_[4]{};
    cb::Image *imgTool_ = nullptr, *imgColor_ = nullptr, *imgBin_ = nullptr;
    Play_MenuPopupCtr* popup_ = nullptr;
    Play_MenuPaletteBox* palette_ = nullptr;
    Play_MenuCtr* menu_ = nullptr;
    std::array<cb::Image*, 6> boxIcons_{};
    cb::SceneObject* toolMark_ = nullptr;
};

// Expected tool box icons for colour 7 and pattern 12, in the order of the tool numbers. The
// eraser has the single picture 01, and the last entry takes its number from the pattern instead
// of the colour.
const std::vector<std::string> kBox7And12 = {"menu/tool/crayon/07", "menu/tool/marker/07", "menu/tool/brush/07",
                                             "menu/tool/eraser/01", "menu/tool/paint/07",  "menu/tool/pattern/12"};

TEST_F(MenuCtrTest, IconSwatchStampAndTintFollowEachTool) {
    G_Data::Instance().nSelectColor = 7;
    G_Data::Instance().nSelectPattern = 12;
    enter();
    struct Case {
        T tool;
        const char* icon;
        const char* swatch;
        bool tinted;
    };
    // The swatch for a pattern is its number plus 4, so pattern 12 gives texture 16, while eraser
    // and paint share texture 04. The crayon comes round again at the end to show that the tint
    // returns after the untinted pattern.
    const Case cases[] = {
        {T::CRAYON, "menu/tool/crayon/07", "menu/palette/texture/01", true},
        {T::MARKER, "menu/tool/marker/07", "menu/palette/texture/02", true},
        {T::BRUSH, "menu/tool/brush/07", "menu/palette/texture/03", true},
        {T::ERASER, "menu/tool/eraser/01", "menu/palette/texture/04", true},
        {T::PAINT, "menu/tool/paint/07", "menu/palette/texture/04", true},
        {T::PATTERN, "menu/tool/pattern/12", "menu/palette/texture/16", false},
        {T::CRAYON, "menu/tool/crayon/07", "menu/palette/texture/01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        G_Data::Instance().eSelectTool = c.tool;
        engine_->step();  // the menu notices on its next frame
        EXPECT_EQ(iconName(), c.icon);
        EXPECT_EQ(swatchName(), c.swatch);
        const auto* s = imgColor_->sprite().get();
        // The swatch takes the size of each new sprite; keeping the previous size would stretch a
        // picture of different dimensions.
        EXPECT_EQ(imgColor_->transform().sizeDelta(), cb::Vec2(float(s->rect.w), float(s->rect.h)));
        EXPECT_EQ(imgTool_->transform().sizeDelta().x, float(imgTool_->sprite()->rect.w));
        EXPECT_EQ(G_Data::Instance().txBrush, s->texture) << "the stamp is the swatch's texture";
        // A pattern brings its own colours, so its swatch stays white, which leaves the picture as
        // it is. The others are multiplied by colour 7.
        EXPECT_EQ(imgColor_->color(), c.tinted ? palette_->GetPalettColor(7) : cb::Color::white());
        // The tool box shows every tool as it would draw now, and marks the current one.
        EXPECT_EQ(boxIconNames(), kBox7And12);
        const int current = static_cast<int>(c.tool);
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ(boxIcons_[size_t(t)]->transform().localScale().x,
                      t == current ? Play_MenuCtr::kCurrentToolScale : 1.0f)
                << t;
        // The mark's local x can be compared with the icon's world x because the screen, the popup
        // and the tool box all sit at the origin, unscaled.
        EXPECT_EQ(toolMark_->transform().localPosition(),
                  cb::Vec3(boxIcons_[size_t(current)]->transform().position().x, -7, 0));
    }
}

TEST_F(MenuCtrTest, EraserIconIgnoresTheColourAndIconsFollowColourAndPatternChanges) {
    enter();
    G_Data::Instance().eSelectTool = T::ERASER;
    engine_->step();
    for (int colour : {3, 38}) {
        G_Data::Instance().nSelectColor = colour;
        engine_->step();
        EXPECT_EQ(iconName(), "menu/tool/eraser/01");
        EXPECT_EQ(imgColor_->color(), palette_->GetPalettColor(colour));
    }
    G_Data::Instance().eSelectTool = T::PAINT;
    G_Data::Instance().nSelectColor = 9;
    engine_->step();
    EXPECT_EQ(iconName(), "menu/tool/paint/09");
    G_Data::Instance().eSelectTool = T::PATTERN;
    engine_->step();
    G_Data::Instance().nSelectPattern = 5;
    engine_->step();
    EXPECT_EQ(iconName(), "menu/tool/pattern/05");
    EXPECT_EQ(swatchName(), "menu/palette/texture/09");
    EXPECT_EQ(boxIconNames(),
              (std::vector<std::string>{"menu/tool/crayon/09", "menu/tool/marker/09", "menu/tool/brush/09",
                                        "menu/tool/eraser/01", "menu/tool/paint/09", "menu/tool/pattern/05"}));
    EXPECT_EQ(menu_->nBeforePattern, 5);
}

TEST_F(MenuCtrTest, EnteringResetsToTheCrayonKeepsColourAndPatternAndHidesThePopup) {
    enter();
    G_Data::Instance().eSelectTool = T::PATTERN;
    G_Data::Instance().nSelectColor = 20;
    G_Data::Instance().nSelectPattern = 8;
    engine_->step();
    // Leaves the popup open, so that hiding it on the next entry can be observed.
    menu_->OnClick_Menu(1);
    screen_->setActive(false);
    // No step follows, so everything checked below must happen during activation itself. Only the
    // tool is reset; colour 20 and pattern 8 survive, which makes the crayon icon 20.
    screen_->setActive(true);
    EXPECT_EQ(G_Data::Instance().eSelectTool, T::CRAYON);
    EXPECT_EQ(G_Data::Instance().nSelectColor, 20);
    EXPECT_EQ(G_Data::Instance().nSelectPattern, 8);
    EXPECT_EQ(iconName(), "menu/tool/crayon/20");
    EXPECT_EQ(swatchName(), "menu/palette/texture/01");
    EXPECT_FALSE(popupObj_->activeSelf());
    EXPECT_EQ(imgBin_->sprite()->name, "menu/bin/txt_bin_en");
}

TEST_F(MenuCtrTest, BinCaptionFollowsTheDeviceLanguage) {
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    enter();
    EXPECT_EQ(imgBin_->sprite()->name, "menu/bin/txt_bin_kr");
    screen_->setActive(false);
    // Changed while the screen is hidden: the caption is chosen again at each entry. Japanese has
    // no caption of its own here and gets the English one.
    cb::Application::setSystemLanguage(cb::SystemLanguage::Japanese);
    screen_->setActive(true);
    EXPECT_EQ(imgBin_->sprite()->name, "menu/bin/txt_bin_en");
}

TEST_F(MenuCtrTest, MenuButtonsOpenSwitchAndCloseTheBoxes) {
    enter();
    using B = std::vector<bool>;
    menu_->OnClick_Menu(1);  // palette
    EXPECT_TRUE(popupObj_->activeSelf());
    EXPECT_EQ(shownBoxes(), (B{false, true, false, false}));
    EXPECT_EQ(popup_->nActiveBox, 1);
    EXPECT_EQ(takeClicks(), 1);

    menu_->OnClick_Menu(0);  // tools: switches
    EXPECT_TRUE(popupObj_->activeSelf());
    EXPECT_EQ(shownBoxes(), (B{true, false, false, false}));

    menu_->OnClick_Menu(0);  // same button again: closes, the box stays shown inside
    EXPECT_FALSE(popupObj_->activeSelf());
    EXPECT_EQ(shownBoxes(), (B{true, false, false, false}));
    // Two clicks, one for switching to the tools and one for closing with the same button.
    EXPECT_EQ(takeClicks(), 2);

    menu_->OnClick_Menu(3);  // reopening starts clean
    EXPECT_TRUE(popupObj_->activeSelf());
    EXPECT_EQ(shownBoxes(), (B{false, false, false, true}));
    EXPECT_EQ(popup_->nActiveBox, 3);

    popup_->OnClick_ClosePopup();
    EXPECT_FALSE(popupObj_->activeSelf());
    EXPECT_EQ(takeClicks(), 2);  // the reopening and the close button

    // An index outside 0..3 shows nothing but is remembered.
    menu_->OnClick_Menu(7);
    EXPECT_EQ(shownBoxes(), (B{false, false, false, false}));
    EXPECT_EQ(popup_->nActiveBox, 7);
    // The popup can still move from the unknown index 7 to a real box, and only box 2 is shown.
    menu_->OnClick_Menu(2);
    EXPECT_EQ(shownBoxes(), (B{false, false, true, false}));
}

TEST_F(MenuCtrTest, ChoosingAToolClosesThePopupAndTheMenuFollows) {
    enter();
    menu_->OnClick_Menu(0);
    // Drops the click that opened the box, so the count below belongs to the tool button alone.
    takeClicks();
    popup_->OnClick_Tool(int(T::MARKER));
    EXPECT_EQ(G_Data::Instance().eSelectTool, T::MARKER);
    EXPECT_FALSE(popupObj_->activeSelf());
    EXPECT_EQ(takeClicks(), 1);
    // The handler only stores the tool and closes the popup. The icon changes on this frame, with
    // colour 1 because G_Data was reset and no colour was picked.
    engine_->step();
    EXPECT_EQ(iconName(), "menu/tool/marker/01");
    EXPECT_EQ(menu_->eBeforeTool, T::MARKER);
}

TEST_F(MenuCtrTest, ClearAnswersCloseThePopupWithoutASound) {
    enter();
    menu_->OnClick_Menu(3);
    // The opening click is dropped first, so the zero below covers the answer alone.
    takeClicks();
    menu_->DoClearPaper(false);
    EXPECT_FALSE(popupObj_->activeSelf());
    EXPECT_EQ(takeClicks(), 0);
}

TEST_F(MenuCtrTest, APalettePickClosesThePopupAndTheSwatchTakesTheColour) {
    enter();
    menu_->OnClick_Menu(1);
    cb::Vec3 wheel = palette_->goType01->transform().position();
    const auto& s = Play_MenuPaletteBox::kSamplePos[20];  // colour 21
    // 515 is half of the 1030 pixel wheel, which turns a pixel counted from the bottom-left corner
    // into an offset from the centre. The quarter units are fractions that the box cuts off when
    // it truncates the offset.
    pointAt({wheel.x + float(s[0]) - 515 + 0.25f, wheel.y + float(s[1]) - 515 - 0.25f});
    palette_->OnClick_Type01_Color();
    EXPECT_EQ(G_Data::Instance().nSelectColor, 21);
    EXPECT_FALSE(popupObj_->activeSelf());
    // The pick writes only the number to G_Data; the icon and the swatch tint need this frame to
    // follow.
    engine_->step();
    EXPECT_EQ(iconName(), "menu/tool/crayon/21");
    EXPECT_EQ(imgColor_->color(), palette_->GetPalettColor(21));
}

}  // namespace
