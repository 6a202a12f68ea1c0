// The store's PNG encoder on the app's own textured colourings and on the sizes where rows,
// pixels and blocks end oddly: every file decodes to the picture with our decoder and with
// libpng, and is the same file whether the rows come top-down or bottom-up, whole or a slice of
// rows at a time.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AppColourings.h"
#include "core/G_Data.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "support/TempDir.h"

namespace {

struct Picture {
    std::string what;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // top row first
    bool colouring = false;     // made by the app
};

template <class F>
Picture make(std::string what, int w, int h, F pixel) {
    Picture p{std::move(what), w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            std::memcpy(&p.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], &v, 4);
        }
    return p;
}

// The file as libpng reads it, as RGBA8; empty when libpng refuses it.
std::vector<uint8_t> libpngRead(const std::vector<uint8_t>& file, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    w = int(image.width);
    h = int(image.height);
    return out;
}

}  // namespace

TEST(PngEncoder, AppColouringsAndEdgeSizesRoundTripThroughOurDecoderAndLibpng) {
    std::vector<Picture> pictures;
    {
        // The app's store opens in the working folder: a throw-away one while the colourings are made.
        const auto root = cb::Resources::root();
        cbtest::TempDir work("cbpngtest");
        const auto back = std::filesystem::current_path();
        std::filesystem::current_path(work.path());
        for (auto& c : benchpaper::texturedColourings())
            pictures.push_back({c.name, c.width, c.height, std::move(c.rgba), true});
        std::filesystem::current_path(back);
        G_Data::ResetForTest();
        cb::Resources::setRoot(root);
        cb::Resources::clearCache();
    }
    ASSERT_EQ(pictures.size(), 5u);
    std::mt19937 rng(7);
    std::vector<uint32_t> tile(97 * 5);
    for (auto& t : tile) t = rng() | 0xff000000u;
    pictures.push_back(make("1 x 1", 1, 1, [](int, int) { return 0x80402010u; }));
    pictures.push_back(make("one row", 1613, 1, [](int x, int) { return 0xff000000u | uint32_t(x / 9 * 0x010203); }));
    pictures.push_back(make("one column", 1, 300, [](int, int y) { return 0xff000000u | uint32_t(y * 7); }));
    pictures.push_back(make("width 7, noise", 7, 40, [&](int, int) { return uint32_t(rng()); }));
    pictures.push_back(
        make("width 13, gradients", 13, 64, [](int x, int y) { return 0xff000000u | uint32_t(x * 19 + y * 0x0300); }));
    pictures.push_back(make("width 1021, bands", 1021, 9,
                            [](int x, int y) { return x % 200 < 100 ? 0xff3366ccu : uint32_t(0xff000000u | y); }));
    pictures.push_back(make("all identical", 640, 480, [](int, int) { return 0xff5a7bd4u; }));
    pictures.push_back(make("noise over several blocks", 333, 301, [&](int, int) { return uint32_t(rng()); }));
    // A texture that repeats 97 pixels along and 5 rows down: matches far back, within the window
    // and past it.
    pictures.push_back(
        make("tiled texture", 1000, 40, [&](int x, int y) { return tile[size_t(y % 5) * 97 + size_t(x % 97)]; }));
    pictures.push_back(
        make("rows wider than the window", 8192, 3, [](int x, int y) { return 0xff000000u | uint32_t(x / 64 + y); }));
    // Runs of 10-16 repeated pixels that end inside a pixel (one byte of four changes), rows in
    // identical pairs and each pair's runs shifted, at widths either side of 64 pixels: the rows
    // stay unfiltered, their matches come from the encoder's masks of repeats, whose words end
    // at 64 pixels.
    for (int w : {63, 64, 65, 129}) {
        pictures.push_back(make("runs ending inside a pixel, width " + std::to_string(w), w, 70, [](int x, int y) {
            const int pair = y / 2, run = (x + 3 * pair) / (10 + pair % 7);
            return 0xff000000u | uint32_t(run % 3 + 1) << (8 * (pair % 3)) | uint32_t(pair / 5 % 2) << 24;
        }));
    }
    // Busy rows (filtered) each followed by a copy of itself (left unfiltered): the copy must not
    // take the filtered bytes above it for the picture's.
    {
        std::vector<uint32_t> busy(300 * 20);
        for (auto& v : busy) v = rng();
        pictures.push_back(make("a busy row repeated below it", 300, 40,
                                [&](int x, int y) { return busy[size_t(y / 2) * 300 + size_t(x)]; }));
    }

    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.what);
        const std::ptrdiff_t rowBytes = std::ptrdiff_t(p.w) * 4;
        const std::vector<uint8_t> file = cb::png::encode(p.rgba.data(), p.w, p.h, rowBytes);
        ASSERT_FALSE(file.empty());

        cb::png::Image ours;
        std::string err;
        ASSERT_TRUE(cb::png::decode(file, ours, &err)) << err;
        EXPECT_EQ(ours.width, p.w);
        EXPECT_EQ(ours.height, p.h);
        EXPECT_TRUE(ours.rgba == p.rgba) << "our decoder reads other pixels";

        int lw = 0, lh = 0;
        const std::vector<uint8_t> theirs = libpngRead(file, lw, lh);
        ASSERT_FALSE(theirs.empty()) << "libpng refuses the file";
        EXPECT_EQ(lw, p.w);
        EXPECT_EQ(lh, p.h);
        EXPECT_TRUE(theirs == p.rgba) << "libpng reads other pixels";

        // The same rows bottom-up (as a texture holds them) and in slices of five rows.
        std::vector<uint8_t> flipped(p.rgba.size());
        for (int y = 0; y < p.h; ++y)
            std::memcpy(&flipped[size_t(p.h - 1 - y) * size_t(rowBytes)], &p.rgba[size_t(y) * size_t(rowBytes)],
                        size_t(rowBytes));
        const uint8_t* top = flipped.data() + size_t(p.h - 1) * size_t(rowBytes);
        EXPECT_TRUE(cb::png::encode(top, p.w, p.h, -rowBytes) == file) << "bottom-up rows give another file";
        cb::png::Encoder sliced(top, p.w, p.h, -rowBytes);
        while (!sliced.step(5)) {
        }
        EXPECT_TRUE(sliced.take() == file) << "encoded in slices";
        // A thread that has encoded nothing else writes the same file (each thread keeps an
        // encoder's buffers for the next picture, of whatever size).
        std::vector<uint8_t> fresh;
        std::thread([&] { fresh = cb::png::encode(p.rgba.data(), p.w, p.h, rowBytes); }).join();
        EXPECT_TRUE(fresh == file) << "another thread writes another file";

        // A colouring is mostly repeats: a file of more than a twentieth of its pixels means the
        // matches were lost.
        if (p.colouring) {
            EXPECT_LT(file.size(), p.rgba.size() / 20);
        }
    }
}
