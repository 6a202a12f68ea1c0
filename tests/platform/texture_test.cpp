// Texture pixels: float reads and writes with rounding to the nearest 8-bit value, edges, whole
// picture access, and the counted uploads with their changed rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/Texture.h"

using namespace cb;

// The boundary between bytes k and k + 1 lies at (k + 0.5) / 255. Each pass probes a hundredth of
// a step to either side: for k = 0, 0.49 / 255 must store 0 and 0.51 / 255 must store 1. Red and
// alpha are read for the lower value, green and blue for the upper, so all four channels are
// covered.
TEST(Texture, WritesRoundToTheNearestByteAtTheHalfStepBoundaries) {
    Texture t(1, 1);
    for (int k = 0; k < 255; ++k) {
        SCOPED_TRACE(k);
        const float below = (k + 0.5f - 0.01f) / 255.0f;
        const float above = (k + 0.5f + 0.01f) / 255.0f;
        t.setPixel(0, 0, {below, below, below, below});
        EXPECT_EQ(t.getPixel32(0, 0).r, k);
        EXPECT_EQ(t.getPixel32(0, 0).a, k);
        t.setPixel(0, 0, {above, above, above, above});
        EXPECT_EQ(t.getPixel32(0, 0).g, k + 1);
        EXPECT_EQ(t.getPixel32(0, 0).b, k + 1);
    }
}

TEST(Texture, EveryByteSurvivesAReadAndWriteRoundTrip) {
    Texture t(256, 1);
    // Green runs backwards and never equals the other channels, because 255 is odd, so a swap of
    // green with another channel shows.
    for (int k = 0; k < 256; ++k) t.setPixel32(k, 0, {uint8_t(k), uint8_t(255 - k), uint8_t(k), uint8_t(k)});
    for (int k = 0; k < 256; ++k) {
        Color c = t.getPixel(k, 0);
        EXPECT_FLOAT_EQ(c.r, k / 255.0f);
        t.setPixel(k, 0, c);
        EXPECT_EQ(t.getPixel32(k, 0), (Rgba8{uint8_t(k), uint8_t(255 - k), uint8_t(k), uint8_t(k)})) << k;
    }
}

TEST(Texture, OutOfRangeColoursClamp) {
    struct Case {
        float in;
        uint8_t want;
    };
    const Case cases[] = {{-1.0f, 0},
                          {-0.0f, 0},
                          {0.0f, 0},
                          {1.0f, 255},
                          {1.5f, 255},
                          {std::numeric_limits<float>::infinity(), 255},
                          {-std::numeric_limits<float>::infinity(), 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    Texture t(1, 1);
    for (const Case& c : cases) {
        t.setPixel(0, 0, {c.in, c.in, c.in, c.in});
        EXPECT_EQ(t.getPixel32(0, 0).r, c.want) << c.in;
    }
}

TEST(Texture, ReadsClampToTheEdgeAndWritesOutsideAreIgnored) {
    Texture t(3, 2);
    t.fill(Color::white());
    t.setPixel(0, 0, Color(1, 0, 0, 1));
    t.setPixel(2, 1, Color(0, 0, 1, 1));
    // Each coordinate is clamped by itself: (-5, -5) reads (0, 0) and (9, 9) reads (2, 1), the two
    // pixels coloured above.
    EXPECT_EQ(t.getPixel(-5, -5), Color(1, 0, 0, 1));
    EXPECT_EQ(t.getPixel(9, 9), Color(0, 0, 1, 1));
    // One point just past each edge. An unchecked write to (3, 0) would land at index 3, which is
    // pixel (0, 1). Nothing else here is black, so a black pixel would betray a stray write.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) t.setPixel(x, y, Color::black());
    for (const Rgba8& p : t.pixels()) EXPECT_NE(p, (Rgba8{0, 0, 0, 255}));

    Texture empty(0, 0);
    // An empty picture has no edge pixel to clamp to, so the read gives the clear colour.
    EXPECT_EQ(empty.getPixel(0, 0), Color::clear());
    empty.setPixel(0, 0, Color::white());  // no crash
}

TEST(Texture, WholePictureAccessIsBottomRowFirst) {
    Texture t(2, 2);
    // Listed left to right, then upwards: px[2] is pixel (0, 1). The last colour is white with
    // zero alpha, so comparing the whole list also shows that colour survives under full
    // transparency.
    std::vector<Color> px = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 0)};
    t.setPixels(px);
    EXPECT_EQ(t.getPixel(0, 0), px[0]);
    EXPECT_EQ(t.getPixel(1, 0), px[1]);
    EXPECT_EQ(t.getPixel(0, 1), px[2]);
    EXPECT_EQ(t.getPixels(), px);
    std::vector<Color> shortList = {Color::black()};
    t.setPixels(shortList);  // fewer colours than pixels: only those change
    EXPECT_EQ(t.getPixel(0, 0), Color::black());
    EXPECT_EQ(t.getPixel(1, 0), px[1]);

    // 2 x 2 and 4 x 1 both hold four pixels, yet the old contents must not show through.
    t.resize(4, 1);
    EXPECT_EQ(t.width(), 4);
    for (const Rgba8& p : t.pixels()) EXPECT_EQ(p, Rgba8{});
}

// A resize keeps the memory when the pixel count stays the same; every pixel must still be set.
TEST(Texture, ResizeSetsEveryPixelWhetherOrNotTheMemoryIsKept) {
    struct Case {
        int w0, h0, w1, h1;
        bool withFill;
    };
    const Case cases[] = {{3, 2, 3, 2, false}, {3, 2, 2, 3, false}, {3, 2, 6, 1, true}, {3, 2, 5, 5, true},
                          {5, 5, 1, 1, false}, {0, 0, 4, 4, true},  {4, 4, 0, 3, true}, {3, 2, 3, 2, true}};
    const Rgba8 fill{255, 255, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w0 << "x" << c.h0 << " -> " << c.w1 << "x" << c.h1);
        Texture t(c.w0, c.h0);
        t.fill32({9, 8, 7, 6});
        t.upload();
        if (c.withFill)
            t.resize(c.w1, c.h1, fill);
        else
            t.resize(c.w1, c.h1);
        EXPECT_EQ(t.width(), c.w1);
        EXPECT_EQ(t.height(), c.h1);
        ASSERT_EQ(t.pixels().size(), size_t(c.w1) * size_t(c.h1));
        for (const Rgba8& p : t.pixels()) ASSERT_EQ(p, c.withFill ? fill : Rgba8{});
        EXPECT_TRUE(t.pendingRect().empty());
    }
}

TEST(Texture, UploadsAreCountedAndTheChangedRectanglesUnited) {
    Texture t(100, 50);
    EXPECT_EQ(t.uploadCount(), 0);
    EXPECT_TRUE(t.pendingRect().empty());
    t.setPixel(1, 1, Color::black());
    EXPECT_EQ(t.uploadCount(), 0) << "writes alone are not uploads";

    t.upload(IntRect{10, 10, 5, 5});
    t.upload(IntRect{30, 2, 10, 4});
    EXPECT_EQ(t.uploadCount(), 2);
    // The first rectangle spans x 10 to 15 and y 10 to 15, the second x 30 to 40 and y 2 to 6. The
    // union spans x 10 to 40 and y 2 to 15, hence 30 wide and 13 high.
    EXPECT_EQ(t.pendingRect(), (IntRect{10, 2, 30, 13}));

    EXPECT_EQ(t.takePendingRect(), (IntRect{10, 2, 30, 13}));
    EXPECT_TRUE(t.pendingRect().empty());
    EXPECT_EQ(t.uploadCount(), 2) << "taking the rectangle does not reset the count";

    // Rectangles are clipped to the picture; one wholly outside counts but changes nothing.
    t.upload(IntRect{90, 40, 50, 50});
    // 90 + 50 is cut at the width 100 and 40 + 50 at the height 50, leaving 10 by 10.
    EXPECT_EQ(t.pendingRect(), (IntRect{90, 40, 10, 10}));
    t.upload(IntRect{-20, -20, 10, 10});
    EXPECT_EQ(t.uploadCount(), 4);
    EXPECT_EQ(t.pendingRect(), (IntRect{90, 40, 10, 10}));

    uint64_t v = t.version();
    // An upload without a rectangle marks the whole picture, swallowing the smaller one still
    // pending.
    t.upload();
    EXPECT_EQ(t.pendingRect(), (IntRect{0, 0, 100, 50}));
    EXPECT_EQ(t.uploadCount(), 5);
    EXPECT_GT(t.version(), v);
}

TEST(Texture, UnionOfRectangles) {
    struct Case {
        IntRect a, b, want;
    };
    // An empty rectangle adds nothing, not even its origin: otherwise the first case would stretch
    // to {0, 0, 8, 10}. In the last case x runs 0 to 6 and y 5 to 10.
    const Case cases[] = {
        {{0, 0, 0, 0}, {3, 4, 5, 6}, {3, 4, 5, 6}},
        {{3, 4, 5, 6}, {0, 0, 0, 0}, {3, 4, 5, 6}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {{5, 5, 1, 1}, {0, 9, 1, 1}, {0, 5, 6, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.united(c.b), c.want);
}

TEST(TextureDownscale, EachPixelIsTheAlphaWeightedMeanOfWhatFallsInIt) {
    // 6 x 4 into 3 x 2: blocks of 2 x 2.
    cb::Texture src(6, 4);
    src.fill32({0, 0, 0, 0});
    src.setPixel32(0, 0, {40, 80, 120, 255});  // block (0, 0): one opaque pixel of four
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) src.setPixel32(x, y, {10, 20, 30, 255});  // block (1, 0): opaque
    src.setPixel32(4, 2, {255, 0, 0, 255});                                   // block (2, 1): red and blue, half each
    src.setPixel32(5, 2, {0, 0, 255, 255});
    src.setPixel32(4, 3, {255, 0, 0, 255});
    src.setPixel32(5, 3, {0, 0, 255, 255});
    cb::Texture dst(3, 2);
    cb::downscaleInto(src, dst);
    // A line on a clear ground keeps its colour and becomes partly transparent.
    EXPECT_EQ(dst.getPixel32(0, 0), (cb::Rgba8{40, 80, 120, 64}));
    EXPECT_EQ(dst.getPixel32(1, 0), (cb::Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(dst.getPixel32(2, 0), (cb::Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(dst.getPixel32(2, 1), (cb::Rgba8{128, 0, 128, 255}));
}

TEST(TextureDownscale, TheWholePictureIsCoveredAtAnyRatio) {
    // The paper into a slot's size: every source pixel lands in exactly one destination pixel.
    cb::Texture src(1613, 1042);
    src.fill32({255, 255, 255, 255});
    for (int x = 0; x < 1613; ++x) src.setPixel32(x, 1041, {0, 0, 0, 255});  // the top row black
    cb::Texture dst(484, 313);
    cb::downscaleInto(src, dst);
    // The ratio is about 3.33, not whole. Destination row 312 begins near source row 1038.7 and
    // runs to the top, so the black row is mixed with white ones and red falls below 255. Row 311
    // ends before it and stays white.
    EXPECT_LT(dst.getPixel32(100, 312).r, 255) << "the top row is not lost";
    EXPECT_EQ(dst.getPixel32(100, 311), (cb::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(dst.getPixel32(483, 0), (cb::Rgba8{255, 255, 255, 255}));
    // Larger than the source: pixels repeat.
    cb::Texture small(2, 1);
    small.setPixel32(0, 0, {1, 2, 3, 255});
    small.setPixel32(1, 0, {9, 8, 7, 255});
    cb::Texture big(4, 2);
    cb::downscaleInto(small, big);
    // At twice the size, destination x 0 and 1 take source pixel 0, x 2 and 3 take source pixel 1,
    // and both rows repeat the single source row.
    EXPECT_EQ(big.getPixel32(1, 1), (cb::Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(big.getPixel32(2, 0), (cb::Rgba8{9, 8, 7, 255}));
}
