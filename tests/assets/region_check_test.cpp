// The sketch checker of the asset generator on tiny maps: speck closing and leak detection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regionmap/RegionCheck.h"
#include "regionmap/RegionMap.h"

using namespace assetgen;

namespace {

// Builds a mask from rows of text, top row first: '#' line, '.' white.
LineMask fromRows(const std::vector<std::string>& rows) {
    LineMask m{int(rows[0].size()), int(rows.size()), {}};
    for (const auto& r : rows)
        for (char c : r) m.line.push_back(c == '#');
    return m;
}

LineMask blank(int w, int h) { return LineMask{w, h, std::vector<uint8_t>(size_t(w) * h, 0)}; }
void box(LineMask& m, int x0, int y0, int x1, int y1) {  // filled line rectangle, inclusive
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m.line[size_t(y) * m.width + x] = 1;
}

}  // namespace

TEST(RegionCheck, ScanPointsCountFromTheBottomRow) {
    // 11 rows: the bottom row (row 10 from the top) and row 0 from the top are scan rows.
    EXPECT_TRUE(isScanPoint(0, 10, 11));
    EXPECT_TRUE(isScanPoint(10, 0, 11));
    EXPECT_FALSE(isScanPoint(0, 9, 11));
    EXPECT_FALSE(isScanPoint(5, 10, 11));
}

TEST(RegionCheck, ClosesSpecksWithoutScanPointsAndKeepsSeededAreas) {
    // 21 x 21: a line frame two cells in from the edge with a 1-cell speck inside a line block
    // and a seeded centre area.
    LineMask m = blank(21, 21);
    box(m, 3, 3, 17, 4);
    box(m, 3, 16, 17, 17);
    box(m, 3, 3, 4, 17);
    box(m, 16, 3, 17, 17);
    box(m, 6, 6, 8, 8);
    m.line[size_t(7) * 21 + 7] = 0;  // a speck at column 7, row 7 from the top (13 from the bottom)
    const CheckResult r = checkAndClose(m, 1, 4);
    EXPECT_EQ(r.closedAreas, 1);
    EXPECT_EQ(r.closedPixels, 1);
    EXPECT_EQ(m.line[size_t(7) * 21 + 7], 1);
    EXPECT_EQ(r.regions, 2);  // outside ring, inside (both hold scan points)
    EXPECT_TRUE(r.leaks.empty());
}

TEST(RegionCheck, FindsTwoAreasJoinedThroughANarrowGap) {
    // Two 40 x 40 rooms with a wall between them; a 2-cell gap in the wall joins them.
    LineMask m = blank(90, 50);
    box(m, 0, 0, 89, 1);
    box(m, 0, 48, 89, 49);
    box(m, 0, 0, 1, 49);
    box(m, 88, 0, 89, 49);
    box(m, 44, 0, 46, 49);
    for (int y = 20; y < 22; ++y)
        for (int x = 44; x <= 46; ++x) m.line[size_t(y) * 90 + x] = 0;
    const CheckResult narrow = checkAndClose(m, 2, 100);
    EXPECT_EQ(narrow.regions, 1);
    ASSERT_EQ(narrow.leaks.size(), 1u);
    EXPECT_GT(narrow.leaks[0].areaB, 1000);

    // A wide door (20 cells) is a real opening, not a leak.
    for (int y = 14; y < 34; ++y)
        for (int x = 44; x <= 46; ++x) m.line[size_t(y) * 90 + x] = 0;
    EXPECT_TRUE(checkAndClose(m, 2, 100).leaks.empty());
}

TEST(RegionCheck, SmallCornerPiecesAreNotLeaks) {
    // A sharp wedge between two lines meeting at a point: thickening cuts off its tip, which is
    // too small to count as a region of its own.
    LineMask m = fromRows({
        "..............................",
        "..............................",
        "##############################",
        "..............................",
        "..............................",
    });
    for (int i = 0; i < 12; ++i) m.line[size_t(4 - i / 3) * 30 + 10 + i] = 1;
    EXPECT_TRUE(checkAndClose(m, 1, 20).leaks.empty());
}

// The region-map rule on a 30 x 21 fixture: a wall of solid core (columns 14-15) with a soft edge
// (alpha 100, columns 13 and 16) between two rooms; the core breaks for rows 8-9, where only soft
// pixels hold the rooms apart. A soft ring inside a solid block has no region to reach it.
TEST(RegionMap, SoftEdgeGoesToTheRegionsAndSeamsKeepThemApart) {
    const int w = 30, h = 21;
    std::vector<uint8_t> alpha(size_t(w) * h, 0);
    auto at = [&](int x, int row) -> uint8_t& { return alpha[size_t(row) * w + x]; };
    for (int row = 0; row < h; ++row) {
        at(13, row) = at(16, row) = 100;
        at(14, row) = at(15, row) = (row == 8 || row == 9) ? 100 : 255;
    }
    for (int row = 2; row <= 6; ++row)
        for (int x = 2; x <= 6; ++x) at(x, row) = 255;
    at(4, 4) = 60;  // a soft pixel walled in by core

    const RegionMap m = buildRegionMap(w, h, alpha, 1, 4);
    EXPECT_TRUE(m.check.leaks.empty());
    EXPECT_TRUE(m.finalLeaks.empty());
    EXPECT_EQ(m.check.regions, 2);
    EXPECT_EQ(m.regions, 2);

    LineMask finished{w, h, m.boundary};
    std::vector<int> label;
    ASSERT_EQ(labelWhite(finished, label), 2) << "the break in the core joined the rooms";
    auto lab = [&](int x, int row) { return label[size_t(row) * w + x]; };
    EXPECT_EQ(lab(13, 0), lab(0, 0)) << "the soft edge belongs to the room beside it";
    EXPECT_EQ(lab(16, 0), lab(29, 0));
    EXPECT_NE(lab(0, 0), lab(29, 0));
    EXPECT_GT(m.seamPixels, 0);
    EXPECT_EQ(m.softToRegions + m.seamPixels, 2 * h + 2 * 2);
    EXPECT_EQ(lab(4, 4), -1) << "a soft pixel no region reaches stays boundary";

    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(row) * w + x;
            SCOPED_TRACE("column " + std::to_string(x) + ", row " + std::to_string(row));
            // Boundary is drawn fully opaque; over colourable paper the line keeps its own opacity.
            EXPECT_EQ(m.lineAlpha[i], m.boundary[i] ? 255 : alpha[i]);
            if (alpha[i] == 255) {
                EXPECT_TRUE(m.boundary[i]) << "solid core left colourable";
            }
        }
}
