// The fast segmentation against the loader's flood fill, on tiny maps made here.
#include <gtest/gtest.h>

#include <random>

#include "paper/PaperTestSupport.h"
#include "paper/RegionSegmenter.h"

using namespace papertest;

namespace {

struct Found {
    PlayMgr::Part_List parts;
    std::vector<int> bands;
};

Found segment(const Map& m, int step, const std::vector<int>& bounds) {
    RegionSegmenter s;
    s.Label(m.px.data(), m.w, m.h, step, bounds);
    Found f;
    for (const auto& r : s.regions()) {
        auto p = std::make_shared<PlayMgr::Part_Info>();
        p->tx = s.BuildMask(r);
        p->rt = {float(r.left), float(r.bottom), float(r.right - r.left + 1), float(r.top - r.bottom + 1)};
        f.parts.push_back(p);
        f.bands.push_back(r.band);
    }
    return f;
}

void expectLikeFloodFill(const Map& m, int step, const std::vector<int>& bounds) {
    const auto ref = referenceRegions(m, step, bounds);
    const Found got = segment(m, step, bounds);
    ASSERT_TRUE(sameRegions(ref, got.parts));
    for (size_t k = 0; k < ref.size(); ++k) EXPECT_EQ(got.bands[k], ref[k].band) << "band of region " << k;
}

const std::vector<int> kBands40x30{8, 16, 24, 30};  // scan rows 0; 10; 20; (none)

}  // namespace

// 40 x 30 maps, scan points every 10 pixels.
TEST(RegionSegmenter, TinyMapCases) {
    struct Case {
        const char* name;
        void (*paint)(Map&);
        std::vector<cb::Rect> boxes;  // expected, in order
    };
    const Case cases[] = {
        {"blank map is one region bounded by the edges", [](Map&) {}, {{0, 0, 40, 30}}},
        {"a white pocket without a scan point is no region",
         [](Map& m) {
             m.rect(0, 0, 39, 29);
             m.rect(12, 12, 16, 16, kWhite);  // columns 12..16, rows 12..16: no multiple of 10
         },
         {}},
        {"a single enclosed scan pixel is a 1 x 1 region",
         [](Map& m) {
             m.rect(0, 0, 39, 29);
             m.at(20, 10) = kWhite;
         },
         {{20, 10, 1, 1}}},
        {"areas touching only at a corner are two regions",
         [](Map& m) {
             m.rect(0, 0, 39, 29);
             m.rect(5, 5, 10, 10, kWhite);    // holds (10, 10)
             m.rect(11, 11, 22, 22, kWhite);  // holds (20, 20); touches the first at a corner
         },
         {{5, 5, 6, 6}, {11, 11, 12, 12}}},
        {"regions come in scan order of their first scan point",
         [](Map& m) {
             m.vline(15);
             m.vline(25);
             m.rect(0, 15, 14, 15);  // the left column splits into a lower and an upper part
         },
         {{0, 0, 15, 15}, {16, 0, 9, 30}, {26, 0, 14, 30}, {0, 16, 15, 14}}},
        {"a non-white colour, even near white, is a boundary",
         [](Map& m) {
             m.hline(5, cb::Rgba8{255, 255, 255, 254});
             m.hline(6, cb::Rgba8{254, 255, 255, 255});
         },
         {{0, 0, 40, 5}, {0, 7, 40, 23}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map m(40, 30);
        c.paint(m);
        const Found f = segment(m, 10, kBands40x30);
        ASSERT_EQ(f.parts.size(), c.boxes.size());
        for (size_t k = 0; k < c.boxes.size(); ++k) EXPECT_EQ(f.parts[k]->rt, c.boxes[k]) << "region " << k;
        expectLikeFloodFill(m, 10, kBands40x30);
    }
}

TEST(RegionSegmenter, RegionBelongsToTheBandOfItsFirstScanPoint) {
    // A hook that reaches down into the first band's rows between scan columns, but whose only
    // scan point is (20, 20): it is found by the third band.
    Map m(40, 30);
    m.rect(0, 0, 39, 29);
    m.rect(12, 1, 18, 19, kWhite);
    m.rect(12, 20, 20, 22, kWhite);
    const Found f = segment(m, 10, kBands40x30);
    ASSERT_EQ(f.parts.size(), 1u);
    EXPECT_EQ(f.bands[0], 2);
    EXPECT_EQ(f.parts[0]->rt, (cb::Rect{12, 1, 9, 22}));
    EXPECT_EQ(f.parts[0]->tx->alpha(0, 0), 255);  // (12, 1)
    EXPECT_EQ(f.parts[0]->tx->alpha(8, 0), 0);    // (20, 1) is a boundary
    EXPECT_EQ(f.parts[0]->tx->count(), size_t(7 * 19 + 9 * 3));
}

TEST(RegionSegmenter, ScanRowsEndAtTheLastBound) {
    // Rows from the last bound on hold no scan points: an area only up there is never found.
    Map m(40, 30);
    m.hline(24);
    const Found f = segment(m, 10, {8, 16, 24});
    ASSERT_EQ(f.parts.size(), 1u);
    EXPECT_EQ(f.parts[0]->rt, (cb::Rect{0, 0, 40, 24}));
}

// Random maps of awkward sizes (narrower and wider than a 64-pixel word, odd widths), from mostly
// white to mostly black, agree with the flood fill in every region, box, mask, order and band.
TEST(RegionSegmenter, RandomMapsAgreeWithTheFloodFill) {
    std::mt19937 rng(20240611);
    const int sizes[][2] = {{40, 30}, {1, 1}, {7, 23}, {63, 17}, {64, 40}, {65, 41}, {129, 70}, {200, 11}};
    for (auto [w, h] : sizes) {
        for (int density : {5, 30, 45, 60, 90}) {
            SCOPED_TRACE("map " + std::to_string(w) + " x " + std::to_string(h) + ", black " + std::to_string(density) +
                         "%");
            Map m(w, h);
            std::uniform_int_distribution<int> pct(0, 99);
            for (auto& p : m.px)
                if (pct(rng) < density) p = pct(rng) < 50 ? kBlack : cb::Rgba8{255, 255, 255, 0};
            std::vector<int> bounds{h / 3 + 1, 2 * h / 3 + 1, h};
            for (int step : {1, 3, 10}) expectLikeFloodFill(m, step, bounds);
        }
    }
}
