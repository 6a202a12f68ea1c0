// The palette box: colours sampled from the wheel picture, picking by pointer position on the
// wheel and the pattern grid, and which view opens for which tool.
#include <gtest/gtest.h>

#include <cmath>

#include "core/G_Data.h"
#include "menus/MenuFixture.h"
#include "menus/Play_MenuPaletteBox.h"
#include "ui/Image.h"
#include "render/Sprite.h"

namespace {

class PaletteBoxTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        popup_ = &engine_->createObject("Popup");
        popup_->setActive(false);
        boxObj_ = &popup_->addChild("PaletteBox");
        wheel_ = &boxObj_->addChild("PaletteWheel");
        wheel_->transform().setLocalPosition({kWheelPos.x, kWheelPos.y, 0});
        wheelImg_ = &wheel_->addComponent<cb::Image>();
        wheelImg_->setSprite(cb::Resources::loadSprite("menu/palette/wheel"));
        wheelImg_->setNativeSize();
        grid_ = &boxObj_->addChild("PatternGrid");
        grid_->transform().setLocalPosition({kGridPos.x, kGridPos.y, 0});
        grid_->transform().setSizeDelta({720, 720});
        box_ = &boxObj_->addComponent<Play_MenuPaletteBox>();
        colorRing_ = &wheel_->addChild("ColorRing");
        patternRing_ = &grid_->addChild("PatternRing");
        box_->Wire({.goType01 = wheel_, .goType02 = grid_, .goColorRing = colorRing_, .goPatternRing = patternRing_});
    }
    void open() {
        popup_->setActive(true);
        boxObj_->setActive(true);
    }
    // Replaces the wheel picture (before the box is created).
    void useWheel(cb::TexturePtr t) {
        wheelImg_->setSprite(cb::Sprite::fromTexture(std::move(t), "test/wheel"));
        wheelImg_->setNativeSize();
    }
    // The world point whose truncated offset from the picture's centre lands on pixel (px, py).
    cb::Vec2 wheelPoint(float px, float py, int w = 1030, int h = 1030) {
        float dx = px - float(w / 2), dy = py - float(h / 2);
        return {kWheelPos.x + dx + (dx >= 0 ? 0.25f : -0.25f), kWheelPos.y + dy + (dy >= 0 ? 0.25f : -0.25f)};
    }
    cb::Vec2 gridPoint(float gx, float gy) {  // grid pixel from its bottom-left corner
        return {kGridPos.x + gx - 360 + 0.25f, kGridPos.y + gy - 360 + 0.25f};
    }
    bool closed() const { return !boxObj_->activeSelf() && !popup_->activeSelf(); }

    // Integer positions keep the world offsets exact.
    static constexpr cb::Vec2 kWheelPos{-100, 20};
    static constexpr cb::Vec2 kGridPos{300, -40};
    cb::SceneObject *popup_ = nullptr, *boxObj_ = nullptr, *wheel_ = nullptr, *grid_ = nullptr;
    cb::SceneObject *colorRing_ = nullptr, *patternRing_ = nullptr;
    cb::Image* wheelImg_ = nullptr;
    Play_MenuPaletteBox* box_ = nullptr;
};

TEST_F(PaletteBoxTest, TableIsSampledFromTheWheelAndEachSamplePositionPicksItsColour) {
    open();
    auto tex = cb::Resources::loadTexture("menu/palette/wheel");
    // Compares pointers: the box must hold the very texture the resource cache returns, not a
    // copy.
    ASSERT_EQ(box_->txType01, tex);
    ASSERT_EQ(box_->ColorTable.size(), 38u);
    for (int k = 1; k <= 38; ++k) {
        SCOPED_TRACE("colour " + std::to_string(k));
        // Colour numbers start at 1 and the sample table at 0, so colour k is entry k - 1.
        const auto& s = Play_MenuPaletteBox::kSamplePos[size_t(k - 1)];
        const cb::Color c = box_->GetPalettColor(k);
        EXPECT_EQ(c, tex->getPixel(s[0], s[1]));
        EXPECT_EQ(c.a, 1.0f) << "every sample position lies on an opaque colour area";
        // Looking a colour up again gives its number back only because no two entries are equal;
        // with a duplicate the lower number would be returned.
        EXPECT_EQ(box_->Check_ColorNumber(c), k) << "the generated palette has 38 different colours";

        // Needed in each round, since the previous pick closed the box and the popup.
        open();
        // 0 is no colour number, so a pick that did nothing cannot pass, not even for colour 1.
        G_Data::Instance().nSelectColor = 0;
        pointAt(wheelPoint(float(s[0]), float(s[1])));
        box_->OnClick_Type01_Color();
        EXPECT_EQ(G_Data::Instance().nSelectColor, k);
        EXPECT_TRUE(closed());
        EXPECT_EQ(takeClicks(), 1);
    }
}

TEST_F(PaletteBoxTest, MissesClickButChangeNothing) {
    open();
    G_Data::Instance().nSelectColor = 7;
    struct Miss {
        const char* what;
        cb::Vec2 world;
    };
    // Columns and rows run from 0 to 1029, so 1030 and -1 are the first positions outside. They
    // are tested along the middle, 515, so that only one coordinate is out of range at a time.
    const Miss misses[] = {
        {"a transparent gap (the picture's corner)", wheelPoint(2, 2)},
        {"one past the last column", wheelPoint(1030, 515)},
        {"one past the top row", wheelPoint(515, 1030)},
        {"left of the picture", wheelPoint(-1, 515)},
        {"below the picture", wheelPoint(515, -1)},
    };
    for (const auto& m : misses) {
        SCOPED_TRACE(m.what);
        pointAt(m.world);
        box_->OnClick_Type01_Color();
        EXPECT_EQ(G_Data::Instance().nSelectColor, 7);
        // A miss closes nothing, which is why one open() before the loop is enough.
        EXPECT_TRUE(boxObj_->activeSelf());
        EXPECT_TRUE(popup_->activeSelf());
        EXPECT_EQ(takeClicks(), 1);
    }
}

// A small wheel whose edges are opaque, so a read past the edge (which clamps) would select.
TEST_F(PaletteBoxTest, EdgesTruncationDuplicatesAndUnmatchedColours) {
    // Neither square nor 1030 wide, so the lookup has to use this picture's own halves, 480 and
    // 478. The sample positions are fixed pixels and do not scale with the size.
    const int W = 960, H = 956;
    auto t = std::make_shared<cb::Texture>(W, H);
    t->fill(cb::Color::clear());
    for (int k = 1; k <= 38; ++k) {
        const auto& s = Play_MenuPaletteBox::kSamplePos[size_t(k - 1)];
        // Red rises and green falls by 5 per colour, which keeps all 38 different and within a
        // byte: colour 4 is (20, 235, 100) and colour 38 is (190, 65, 100).
        t->setPixel32(s[0], s[1], cb::Rgba8{uint8_t(k * 5), uint8_t(255 - k * 5), 100, 255});
    }
    // Colour 30 repeats colour 4: the lower number wins.
    const auto& s4 = Play_MenuPaletteBox::kSamplePos[3];
    const auto& s30 = Play_MenuPaletteBox::kSamplePos[29];
    // Sample 30 would be (150, 105, 100); it now holds colour 4's (20, 235, 100).
    t->setPixel32(s30[0], s30[1], t->getPixel32(s4[0], s4[1]));
    // The right-most column and the bottom row hold colour 9; one anti-aliased pixel matches nothing.
    const auto& s9 = Play_MenuPaletteBox::kSamplePos[8];
    for (int y = 0; y < H; ++y) t->setPixel32(W - 1, y, t->getPixel32(s9[0], s9[1]));
    for (int x = 0; x < W; ++x) t->setPixel32(x, 0, t->getPixel32(s9[0], s9[1]));
    // Visible but in no table entry, so it shows that a pixel which is not transparent can still
    // be a miss. Its neighbour at 501 stays clear for the transparent case.
    t->setPixel32(500, 500, cb::Rgba8{1, 2, 3, 200});
    // Must come before open(), which creates the box and samples whatever picture is set by then.
    useWheel(t);
    open();

    EXPECT_EQ(box_->Check_ColorNumber(box_->GetPalettColor(30)), 4);
    // 0 is the answer for a colour that is not in the table.
    EXPECT_EQ(box_->Check_ColorNumber({0.5f, 0.5f, 0.5f, 1}), 0);

    struct Case {
        const char* what;
        cb::Vec2 world;
        int expect;  // 0: nothing selected
    };
    const cb::Vec2 c{kWheelPos.x, kWheelPos.y};
    // In the 0.9 case the offset is -478 - 0.9 = -478.9, which truncates to -478 and reads row 0,
    // colour 9. Rounding down would give -479, row -1, and reject it. The points one past an edge
    // must select nothing, although a clamped read there would find colour 9.
    const Case cases[] = {
        {"sample 30 with colour 4's value", wheelPoint(float(s30[0]), float(s30[1]), W, H), 4},
        {"last column", wheelPoint(W - 1, 300, W, H), 9},
        {"one past the last column", wheelPoint(W, 300, W, H), 0},
        {"bottom row", wheelPoint(300, 0, W, H), 9},
        {"one below the bottom row", wheelPoint(300, -1, W, H), 0},
        // Each term truncates toward zero: 0.9 left of the picture's left edge still reads column 0.
        {"0.9 units below the bottom edge", {c.x - 180 + 0.25f, c.y - H / 2 - 0.9f}, 9},
        {"an unmatched edge pixel", wheelPoint(500, 500, W, H), 0},
        {"a transparent pixel", wheelPoint(501, 500, W, H), 0},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        open();
        // No case expects colour 1, so finding it afterwards means nothing was selected.
        G_Data::Instance().nSelectColor = 1;
        pointAt(cs.world);
        box_->OnClick_Type01_Color();
        EXPECT_EQ(G_Data::Instance().nSelectColor, cs.expect ? cs.expect : 1);
        EXPECT_EQ(closed(), cs.expect != 0);
        EXPECT_EQ(takeClicks(), 1);
    }
}

TEST_F(PaletteBoxTest, GridCellsGivePatternsAndLoadTheirPapers) {
    open();
    // Nothing has been picked yet: the reset G_Data starts with pattern 1, whose paper is 05.
    EXPECT_EQ(box_->GetPattern(), cb::Resources::loadTexture("menu/palette/texture_paper/05"));
    struct Case {
        const char* what;
        float gx, gy;
        int pattern;
        const char* paper;
    };
    // Patterns count from the top-left cell, row by row, while gy counts from the bottom. At (200,
    // 500) the point is 220 below the top, so it lies in row 1 and column 1: 1 * 4 + 1 + 1 = 6,
    // paper 10.
    const Case cases[] = {
        {"top-left", 1, 719, 1, "menu/palette/texture_paper/05"},
        {"top-right", 719, 719, 4, "menu/palette/texture_paper/08"},
        {"bottom-left", 0, 0, 13, "menu/palette/texture_paper/17"},
        {"bottom-right", 719, 1, 16, "menu/palette/texture_paper/20"},
        {"second row, first cell", 10, 500, 5, "menu/palette/texture_paper/09"},
        {"second row, second cell", 200, 500, 6, "menu/palette/texture_paper/10"},
        {"cell border: x 180 is the second column", 180, 719, 2, "menu/palette/texture_paper/06"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The pattern picked in the round before closed the box.
        open();
        pointAt(gridPoint(cs.gx, cs.gy));
        box_->OnClick_Type02_Pattern();
        EXPECT_EQ(G_Data::Instance().nSelectPattern, cs.pattern);
        // Stops the test here if no paper was loaded, before the lines below use the pointer.
        ASSERT_NE(box_->GetPattern(), nullptr);
        EXPECT_EQ(box_->GetPattern()->name(), cs.paper);
        EXPECT_EQ(box_->GetPattern()->width(), 1613);
        EXPECT_TRUE(closed());
        EXPECT_EQ(takeClicks(), 1);
    }
    // Outside the grid (offsets truncate toward zero, so -1.5 is the first rejected point on the
    // left and bottom): nothing changes, the click still sounds.
    for (cb::Vec2 g : {cb::Vec2{720, 100}, cb::Vec2{100, 720}, cb::Vec2{-1.5f, 100}, cb::Vec2{100, -1.5f}}) {
        open();
        // The four points are tried with pattern 3 set, and it has to survive each of them.
        G_Data::Instance().nSelectPattern = 3;
        pointAt(gridPoint(g.x, g.y));
        box_->OnClick_Type02_Pattern();
        EXPECT_EQ(G_Data::Instance().nSelectPattern, 3);
        EXPECT_FALSE(closed());
        EXPECT_EQ(takeClicks(), 1);
    }
}

// A press in the transparent gap between two chips takes the nearer one; a press further than a few
// pixels from every chip takes nothing. On the real wheel, along chip 1's direction from the centre:
// the gap between the inner ring (to radius 247) and the middle ring (from 253), and past the outer
// ring's edge (485).
TEST_F(PaletteBoxTest, APressInAGapTakesTheNearestChipWithinAFewPixels) {
    open();
    auto tex = cb::Resources::loadTexture("menu/palette/wheel");
    const auto& s1 = Play_MenuPaletteBox::kSamplePos[0];
    const float cx = 515, cy = 515, dx = float(s1[0]) - cx, dy = float(s1[1]) - cy, r1 = std::hypot(dx, dy);
    struct Case {
        float radius;
        int expect;  // 0: nothing
    };
    for (Case c : {Case{248.5f, 1}, Case{251.5f, 13}, Case{489.5f, 25}, Case{495.0f, 0}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        const int px = int(cx + dx * c.radius / r1), py = int(cy + dy * c.radius / r1);
        ASSERT_EQ(tex->getPixel32(px, py).a, 0) << "not a gap: " << px << "," << py;
        open();
        G_Data::Instance().nSelectColor = 7;
        pointAt(wheelPoint(float(px), float(py)));
        box_->OnClick_Type01_Color();
        EXPECT_EQ(G_Data::Instance().nSelectColor, c.expect ? c.expect : 7);
        EXPECT_EQ(closed(), c.expect != 0);
        EXPECT_EQ(takeClicks(), 1);
    }
}

// Opening the box marks the current colour's chip and the current pattern's cell with a ring, centred
// on the chip's sample position and the cell's middle.
TEST_F(PaletteBoxTest, OpeningMarksTheCurrentColourAndPattern) {
    cb::SceneObject& colorRing = *colorRing_;
    cb::SceneObject& patternRing = *patternRing_;
    for (int colour : {1, 29, 38}) {
        G_Data::Instance().nSelectColor = colour;
        G_Data::Instance().nSelectPattern = 6;  // second row, second cell
        open();
        const auto& s = Play_MenuPaletteBox::kSamplePos[size_t(colour - 1)];
        EXPECT_TRUE(colorRing.activeSelf());
        EXPECT_EQ(colorRing.transform().position().x, kWheelPos.x + float(s[0] - 515)) << colour;
        EXPECT_EQ(colorRing.transform().position().y, kWheelPos.y + float(s[1] - 515)) << colour;
        boxObj_->setActive(false);
    }
    G_Data::Instance().eSelectTool = G_Def::TOOLS::PATTERN;
    open();
    EXPECT_TRUE(patternRing.activeSelf());
    EXPECT_EQ(patternRing.transform().position().x, kGridPos.x - 360 + 270);
    EXPECT_EQ(patternRing.transform().position().y, kGridPos.y - 360 + 450);
}

TEST_F(PaletteBoxTest, PaperPathsUseTwoDigitsOfPatternPlusFour) {
    EXPECT_EQ(Play_MenuPaletteBox::PatternPaperPath(1), "menu/palette/texture_paper/05");
    // 5 and 6 lie on either side of the step from a padded 09 to 10.
    EXPECT_EQ(Play_MenuPaletteBox::PatternPaperPath(5), "menu/palette/texture_paper/09");
    EXPECT_EQ(Play_MenuPaletteBox::PatternPaperPath(6), "menu/palette/texture_paper/10");
    EXPECT_EQ(Play_MenuPaletteBox::PatternPaperPath(16), "menu/palette/texture_paper/20");
}

TEST_F(PaletteBoxTest, OpensOnTheGridForThePatternToolAndOnTheWheelOtherwise) {
    // The pattern tool comes first and last, so the views are switched in both directions and the
    // very first showing is covered too.
    for (auto tool : {G_Def::TOOLS::PATTERN, G_Def::TOOLS::CRAYON, G_Def::TOOLS::PAINT, G_Def::TOOLS::PATTERN}) {
        G_Data::Instance().eSelectTool = tool;
        open();
        const bool pattern = tool == G_Def::TOOLS::PATTERN;
        EXPECT_EQ(grid_->activeSelf(), pattern);
        EXPECT_EQ(wheel_->activeSelf(), !pattern);
        // The view is chosen when the box is shown, so it has to be hidden for the next open() to
        // choose again.
        boxObj_->setActive(false);
    }
}

TEST_F(PaletteBoxTest, ColourRequestsBeforeTheBoxWasEverShownStillReadTheWheel) {
    // The popup starts hidden, so the box has not been created when the menu first asks.
    ASSERT_FALSE(box_->isCreated());
    auto tex = cb::Resources::loadTexture("menu/palette/wheel");
    const auto& s = Play_MenuPaletteBox::kSamplePos[12];
    // The request itself has to fill the table from the wheel's sprite, since the box has not
    // started up.
    EXPECT_EQ(box_->GetPalettColor(13), tex->getPixel(s[0], s[1]));
    open();
    // Creation after an early request must not append a second set: the table still has 38
    // entries, not 76.
    EXPECT_EQ(box_->ColorTable.size(), 38u);
}

}  // namespace
