// The sketch checker of the asset generator on tiny maps: speck closing and leak detection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/assets/RegionCheck.h"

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
