// Photos of a printed page on a table: the sheet is found, straightened and fitted into the
// paper, and divides into the clean drawing's regions; pictures that are no such photo (a drawing
// file, a scan, a page with a printed border, a photo cropped to the page) are used whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "import/Picture_Import.h"
#include "import/SheetFinder.h"
#include "support/ImportFixtures.h"

using namespace picture_import;
using importfix::SheetPhoto;
using importfix::Table;

namespace {

constexpr int W = 1613, H = 1042;

// The areas of the regions inside the drawing's frame (the margin region, which meets the
// letterbox of a page turned upright, left out), largest first, as shares of the page's area on
// the paper.
std::vector<double> innerAreas(const Sketch& s, double pageArea) {
    int n = 0;
    const std::vector<int> label = importfix::regionsOf(s, &n);
    std::map<int, int> size;
    for (int l : label)
        if (l >= 0) ++size[l];
    size.erase(label[size_t(s.width) * 2 + 2]);  // the margin, reaching the paper's corner
    std::vector<double> out;
    for (const auto& [l, px] : size) out.push_back(px / pageArea);
    std::sort(out.rbegin(), out.rend());
    if (out.size() > 10) out.resize(10);
    return out;
}

}  // namespace

TEST(SheetPhoto, ThePageIsFoundStraightenedAndDividesAsTheCleanDrawing) {
    const Sketch clean = importPicture(importfix::jpeg(importfix::drawing(), 95), W, H);
    const std::vector<double> want = innerAreas(clean, double(W) * H);
    ASSERT_EQ(clean.regions, 6);
    ASSERT_EQ(want.size(), 5u);
    struct Case {
        Table table;
        double turn, tilt, axis, fill;
    };
    const Case cases[] = {
        {Table::Dark, 0, 0, 0, 0.55},       {Table::Dark, 90, 12, 0, 0.45},    {Table::Dark, 260, 25, 150, 0.5},
        {Table::Light, 8, 10, 0, 0.6},      {Table::Light, 200, 22, 60, 0.55}, {Table::Light, 45, 0, 0, 0.42},
        {Table::Wood, -15, 20, 30, 0.55},   {Table::Wood, 135, 5, 90, 0.5},    {Table::Pattern, 35, 25, 100, 0.5},
        {Table::Pattern, 300, 15, 45, 0.5},
    };
    for (const Case& c : cases) {
        SheetPhoto p;
        p.table = c.table;
        p.turnDeg = c.turn;
        p.tiltDeg = c.tilt;
        p.tiltAxisDeg = c.axis;
        p.fill = c.fill;
        std::array<std::array<double, 2>, 4> truth;
        const std::vector<uint8_t> bytes = importfix::jpeg(importfix::sheetPhoto(p, &truth), 70);
        const std::string what = "table " + std::to_string(int(c.table)) + ", turned " + std::to_string(int(c.turn)) +
                                 ", tilted " + std::to_string(int(c.tilt));

        // The corners, within 1 % of the sheet's diagonal, in the order of the sheet's own.
        const GrayPicture photo = decodePicture(bytes, kDecodeScale * W, kDecodeScale * H);
        const SheetCorners found = findSheet(photo);
        ASSERT_TRUE(found.found) << what;
        const double diag = std::hypot(truth[0][0] - truth[2][0], truth[0][1] - truth[2][1]);
        int shift = 0;
        double nearest = 1e9;
        for (int k = 0; k < 4; ++k) {
            const double d =
                std::hypot(found.corner[0][0] - truth[size_t(k)][0], found.corner[0][1] - truth[size_t(k)][1]);
            if (d < nearest) nearest = d, shift = k;
        }
        for (int i = 0; i < 4; ++i) {
            const auto& t = truth[size_t((i + shift) % 4)];
            EXPECT_LT(std::hypot(found.corner[size_t(i)][0] - t[0], found.corner[size_t(i)][1] - t[1]), 0.01 * diag)
                << what << ", corner " << i;
        }
        // A quarter turn shows the landscape page upright: its aspect is the drawing's or its inverse.
        const double aspect = shift % 2 ? 1 / found.aspect : found.aspect;
        EXPECT_NEAR(aspect, double(W) / H, 0.03 * W / H) << what;

        // The sketch: the page alone (no table along the paper's edge or the page's), the
        // drawing's regions with their areas.
        const Sketch s = importPicture(bytes, W, H);
        EXPECT_NEAR(s.regions, clean.regions, 3) << what;
        const bool upright = found.aspect < 1;
        const double pw = upright ? H * found.aspect : W, ph = upright ? H : W / found.aspect;
        int x0 = int((W - pw) / 2), y0 = int((H - ph) / 2), edgeLine = 0, edgePx = 0;
        for (int y = y0; y < H - y0; ++y)
            for (int x = x0; x < W - x0; ++x) {
                const bool nearEdge = x < x0 + 8 || x >= W - x0 - 8 || y < y0 + 8 || y >= H - y0 - 8;
                if (!nearEdge) continue;
                ++edgePx;
                edgeLine += s.lineAlpha[size_t(y) * W + x] > 0;
            }
        EXPECT_LT(edgeLine, edgePx / 50) << what << ": the table shows along the page's edge";
        const std::vector<double> got = innerAreas(s, pw * ph);
        ASSERT_GE(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 0.05 * want[i]) << what << ", region " << i;
    }
}

TEST(SheetPhoto, PicturesThatAreNoPhotoOfASheetAreUsedWhole) {
    auto framed = [](int at, int width) {
        GrayPicture g = importfix::drawing();
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int d = std::min({x - at, y - at, g.width - 1 - at - x, g.height - 1 - at - y});
                if (d >= 0 && d < width) g.v[size_t(y) * g.width + x] = 0;
            }
        return g;
    };
    SheetPhoto cropped;  // a photo of the page that shows only the page, and more than all of it
    cropped.fill = 1.05;
    cropped.vignette = false;
    const std::vector<std::pair<const char*, GrayPicture>> cases = {
        {"a drawing file", importfix::drawing()},
        {"a scan with uneven light and a shadow", importfix::photograph(importfix::drawing(1.5, 0, 20, 235))},
        {"a printed border with a margin outside it", framed(30, 24)},
        {"a printed border at the picture's edge", framed(0, 30)},
        {"a photo cropped to the page", importfix::sheetPhoto(cropped)},
        {"blank paper", GrayPicture{800, 600, std::vector<uint8_t>(800 * 600, 235)}},
    };
    for (const auto& [what, picture] : cases) {
        EXPECT_FALSE(findSheet(picture).found) << what;
        EXPECT_EQ(fitPage(picture, W, H).v, fitInto(picture, W, H).v) << what;
    }
}

// A page with a printed frame much thicker than the drawing's lines, photographed on a table, is
// never cut inside its frame: the sheet is found at its own edge, or the photo is used whole.
TEST(SheetPhoto, APageWithAThickPrintedFrameIsNeverCutInsideItsFrame) {
    for (double frame : {14.0, 40.0}) {
        SheetPhoto p;
        p.fill = 0.55;
        p.frame = frame;
        p.turnDeg = 10;
        p.tiltDeg = 15;
        std::array<std::array<double, 2>, 4> truth;
        const GrayPicture photo = importfix::sheetPhoto(p, &truth);
        const SheetCorners found = findSheet(photo);
        if (!found.found) continue;
        const double diag = std::hypot(truth[0][0] - truth[2][0], truth[0][1] - truth[2][1]);
        for (int i = 0; i < 4; ++i) {
            double nearest = 1e9;
            for (const auto& t : truth)
                nearest =
                    std::min(nearest, std::hypot(found.corner[size_t(i)][0] - t[0], found.corner[size_t(i)][1] - t[1]));
            EXPECT_LT(nearest, 0.01 * diag) << "frame " << frame << ", corner " << i;
        }
    }
}
