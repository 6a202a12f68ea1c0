#include <gtest/gtest.h>

#include "platform/Png.h"
#include "platform/Texture.h"

using namespace cb;

TEST(Png, RoundTripKeepsRowZeroAtTheBottom) {
    Texture t(3, 2);
    t.fill(Color::white());
    t.setPixel(0, 0, Color(1, 0, 0, 1));   // bottom-left
    t.setPixel(2, 1, Color(0, 0, 1, 0.5f));  // top-right
    auto bytes = t.encodePng();
    png::Image img;
    ASSERT_TRUE(png::decode(bytes, img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    // The file's first row is the texture's top row.
    EXPECT_EQ(img.rgba[2 * 4 + 2], 255);
    EXPECT_EQ(img.rgba[2 * 4 + 3], 128);
    EXPECT_EQ(img.rgba[3 * 4 + 0], 255);  // second file row, first pixel: red
    EXPECT_EQ(img.rgba[3 * 4 + 1], 0);
    Texture back(0, 0);
    ASSERT_TRUE(back.loadPng(bytes));
    EXPECT_EQ(back.getPixel32(0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(back.getPixel32(2, 1), (Rgba8{0, 0, 255, 128}));
}
