// The drawing tools: stamps and the fill, confined to the picked region's mask.
#include <gtest/gtest.h>

#include "paper/PaperTestSupport.h"

using namespace papertest;

namespace {
constexpr cb::Color kRed{1, 0, 0, 1};
constexpr cb::Rgba8 kRed8{255, 0, 0, 255};
}  // namespace

// These tests call the DoDrawing_ methods directly instead of sending touches, so no press picks a
// region. Each test has to have cPickPart set before a stamp or fill can change the paper.
class ToolsTest : public PlayFixture {
protected:
    // Opens a map with a 4 px line at columns 100..103: region 0 left of it, region 1 right.
    void openSplitPaper() {
        Map m(kW, kH);
        // The line must run the full height of the paper, since a gap would join both sides into
        // one region and fail the size check.
        m.rect(100, 0, 103, kH - 1);
        writeSketch(m);
        buildScreen();
        openSketch();
        // A failed ASSERT here leaves only this helper. The calling test carries on, without the
        // colour being set.
        ASSERT_EQ(pm_->listPaperPart->size(), 2u);
        setColor(3, kRed);
    }
    void openBlankPaper() {
        writeSketch(Map(kW, kH));
        buildScreen();
        openSketch();
        ASSERT_EQ(pm_->listPaperPart->size(), 1u);
        setColor(3, kRed);
        // With a single region the pick is unambiguous, so tests on blank paper can draw straight
        // away.
        pm_->cPickPart = pm_->listPaperPart->front();
    }
    std::shared_ptr<PlayMgr::Part_Info> part(size_t i) { return (*pm_->listPaperPart)[i]; }
};

TEST_F(ToolsTest, FortyTexelStampPaintsTwentyByTwentyAroundThePoint) {
    openBlankPaper();
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    // Every second texel is read, so 40 texels give 20 pixels. The stamp starts a quarter of the
    // texture size before the point: trunc(100.5 - 10) = 90, up to column 109, and likewise rows
    // 190 to 209.
    pm_->DoDrawing_STD({100.5f, 200.5f}, true);
    const auto px = painted();
    ASSERT_EQ(px.size(), 400u);
    for (auto [x, y] : px) {
        EXPECT_TRUE(x >= 90 && x <= 109 && y >= 190 && y <= 209) << x << "," << y;
        EXPECT_EQ(pm_->txPaper->getPixel32(x, y), kRed8);
    }
}

TEST_F(ToolsTest, StampReadsEverySecondTexelOnly) {
    openBlankPaper();
    // Only odd texels opaque: the walk never reads them, so nothing is painted.
    G_Data::Instance().txBrush = stamp(40, 40, [](int x, int y) { return x % 2 == 1 || y % 2 == 1; });
    pm_->DoDrawing_STD({500, 500}, true);
    EXPECT_TRUE(painted().empty());
    // Texel (0, 0) alone paints the stamp's lower-left pixel; an odd size rounds up (31 -> 16).
    G_Data::Instance().txBrush = stamp(31, 31, [](int x, int y) { return (x == 0 && y == 0) || (x == 30 && y == 30); });
    // Samples read texels 0, 2, ... 30, so texel 30 is sample 15 and lands on 492 + 15 = 507.
    pm_->DoDrawing_STD({500.5f, 500.5f}, true);
    const auto px = painted();
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0], (std::pair<int, int>{492, 492}));  // trunc(500.5 - 7.75)
    EXPECT_EQ(px[1], (std::pair<int, int>{507, 507}));  // sample 15
}

TEST_F(ToolsTest, StampsStayInsideThePaperAndThePickedRegion) {
    openSplitPaper();
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    struct Case {
        const char* name;
        size_t region;
        cb::Vec2 p;
        int x0, x1, y0, y1;  // inclusive box of the painted pixels
    };
    // The start is truncated once and whole pixels are added to it: in the lower-left corner -7 +
    // 19 = 12, where truncating each position would end at 11. For the stamps over the line,
    // 101.25 gives columns 91 to 110, cut to 91..99 or 104..110 by the picked region.
    const Case cases[] = {
        {"left region, stamp over the line", 0, {101.25f, 500.25f}, 91, 99, 490, 509},
        {"right region, stamp over the line", 1, {101.25f, 500.25f}, 104, 110, 490, 509},
        // trunc(2.25 - 10) = -7: truncation is toward zero, so the stamp reaches column 12.
        {"lower-left paper corner", 0, {2.25f, 2.25f}, 0, 12, 0, 12},
        {"upper-right paper corner", 1, {1612.5f, 1041.5f}, 1602, 1612, 1031, 1041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pm_->DoClear_Paper();
        pm_->cPickPart = part(c.region);
        pm_->DoDrawing_STD(c.p, true);
        const auto px = painted();
        // The count and the bounds check below work together: the right number of pixels, none
        // outside the box, means the box has no holes.
        EXPECT_EQ(px.size(), size_t((c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1)));
        for (auto [x, y] : px) ASSERT_TRUE(x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1) << x << "," << y;
    }
    // The line itself is never written.
    for (int x = 100; x <= 103; ++x) EXPECT_EQ(pm_->txPaper->getPixel32(x, 500), kWhite);
}

TEST_F(ToolsTest, BrushBlendsOncePerWindowAndFlatStampsReArmIt) {
    openBlankPaper();
    G_Data::Instance().txBrush = stamp(4, 4, [](int, int) { return true; });  // 2 x 2 pixels
    const cb::Color S{0.2f, 0.4f, 1.0f, 1};
    setColor(7, S);
    auto at = [&] { return pm_->txPaper->getPixel(300, 300); };
    // The brush mixes 60% of its colour with 40% of the paper. S over white gives red 0.6 * 0.2 +
    // 0.4 * 1 = 0.52 and green 0.64.
    auto blend = [](cb::Color s, cb::Color p) {
        return cb::toRgba8({0.6f * s.r + 0.4f * p.r, 0.6f * s.g + 0.4f * p.g, 0.6f * s.b + 0.4f * p.b, 1});
    };
    const cb::Vec2 p{301.0f, 301.0f};  // covers 300..301

    pm_->DoDrawing_Brush(p, true);
    const cb::Rgba8 once = blend(S, cb::Color::white());
    EXPECT_EQ(cb::toRgba8(at()), once);
    // A second blend would take red from 0.52 down to 0.6 * 0.2 + 0.4 * 0.52 = 0.328, so an
    // unchanged pixel shows the stamp was skipped.
    pm_->DoDrawing_Brush(p, true);
    EXPECT_EQ(cb::toRgba8(at()), once) << "a second stamp in the same window changes nothing";

    // A crayon stamp writes flat colour and re-arms the pixel.
    G_Data::Instance().eSelectTool = G_Def::TOOLS::CRAYON;
    setColor(8, kRed);
    pm_->DoDrawing_STD(p, true);
    EXPECT_EQ(pm_->txPaper->getPixel32(300, 300), kRed8);
    setColor(7, S);
    pm_->DoDrawing_Brush(p, true);
    EXPECT_EQ(cb::toRgba8(at()), blend(S, kRed));

    // The eraser writes the blank paper's white exactly, and re-arms too.
    G_Data::Instance().eSelectTool = G_Def::TOOLS::ERASER;
    // The selected colour is still S here, so the white has to come from the tool selection.
    pm_->DoDrawing_STD(p, true);
    EXPECT_EQ(pm_->txPaper->getPixel32(300, 300), kWhite);
    pm_->DoDrawing_Brush(p, true);
    EXPECT_EQ(cb::toRgba8(at()), once);
    // The brush's result is always opaque, over a transparent pixel too.
    pm_->DoClear_Paper();
    pm_->txPaper->setPixel32(300, 300, {10, 20, 30, 0});
    pm_->DoDrawing_Brush(p, true);
    // This also needs DoClear_Paper to re-arm the pixel. The brush blended it just above, and a
    // skipped stamp would leave alpha at 0.
    EXPECT_EQ(pm_->txPaper->getPixel32(300, 300).a, 255);
}

TEST_F(ToolsTest, PatternStampCopiesThePatternWithItsAlpha) {
    openSplitPaper();
    auto pattern = std::make_shared<cb::Texture>(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pattern->setPixel32(x, y, {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t((x + y) % 3 * 100)});
    palette_->txSelectPatten = pattern;
    G_Data::Instance().txBrush = stamp(20, 20, [](int, int) { return true; });
    pm_->cPickPart = part(0);
    pm_->DoDrawing_Pattern({95.0f, 600.0f}, true);
    int copied = 0;
    for (int y = 595; y < 605; ++y)
        for (int x = 90; x < 100; ++x) {
            EXPECT_EQ(pm_->txPaper->getPixel32(x, y), pattern->getPixel32(x, y)) << x << "," << y;
            ++copied;
        }
    EXPECT_EQ(copied, 100);
    for (int y = 595; y < 605; ++y) EXPECT_EQ(pm_->txPaper->getPixel32(100, y), kWhite);
}

TEST_F(ToolsTest, FillColoursExactlyThePickedRegion) {
    openSplitPaper();
    pm_->cPickPart = part(1);
    const int before = pm_->txPaper->uploadCount();
    // (0, 0) lies in region 0, yet region 1 is filled, because the fill goes by cPickPart.
    pm_->DoDrawing_Paint({0, 0});  // the point does not matter
    EXPECT_EQ(pm_->txPaper->uploadCount(), before + 1);
    for (int y : {0, 521, kH - 1}) {
        for (int x : {0, 99, 100, 103}) EXPECT_EQ(pm_->txPaper->getPixel32(x, y), kWhite) << x << "," << y;
        for (int x : {104, 800, kW - 1}) EXPECT_EQ(pm_->txPaper->getPixel32(x, y), kRed8) << x << "," << y;
    }
    // The samples above could miss stray pixels. The total covers columns 104 to kW - 1 over the
    // full height.
    EXPECT_EQ(painted().size(), size_t(kW - 104) * kH);
}

TEST_F(ToolsTest, StampsUploadOnlyWhenAskedAndOnlyTheChangedRectangle) {
    openBlankPaper();
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    // Drop whatever rectangle opening the sketch left pending, or it would be merged into the one
    // checked at the end.
    pm_->txPaper->takePendingRect();
    const int before = pm_->txPaper->uploadCount();
    pm_->DoDrawing_STD({100.5f, 200.5f}, false);
    pm_->DoDrawing_STD({300.5f, 200.5f}, false);
    EXPECT_EQ(pm_->txPaper->uploadCount(), before);
    pm_->DoDrawing_STD({200.5f, 250.5f}, true);
    EXPECT_EQ(pm_->txPaper->uploadCount(), before + 1);
    // The rectangle spans all three stamps, including the two that did not upload: columns 90 to
    // 309 are 220 wide, rows 190 to 259 are 70 high.
    EXPECT_EQ(pm_->txPaper->takePendingRect(), (cb::IntRect{90, 190, 220, 70}));
}

TEST_F(ToolsTest, WithoutAPickNothingChanges) {
    openBlankPaper();
    // openBlankPaper picks the only region, so the pick has to be removed again.
    pm_->cPickPart.reset();
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    pm_->DoDrawing_STD({500, 500}, true);
    pm_->DoDrawing_Brush({500, 500}, true);
    pm_->DoDrawing_Pattern({500, 500}, true);
    pm_->DoDrawing_Paint({500, 500});
    EXPECT_TRUE(painted().empty());
}
