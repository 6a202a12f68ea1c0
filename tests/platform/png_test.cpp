#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codecs/Png.h"
#include "render/Texture.h"

using namespace cb;

TEST(Png, RoundTripKeepsRowZeroAtTheBottom) {
    Texture t(3, 2);
    t.fill(Color::white());
    t.setPixel(0, 0, Color(1, 0, 0, 1));     // bottom-left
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

namespace {

// Writes PNG files by hand, so the decoder meets colour types, bit depths, row filters and chunk
// layouts that our own encoder never produces.
struct PngBuilder {
    uint32_t width = 0, height = 0;
    uint8_t depth = 8, colorType = 6, interlace = 0;
    std::vector<std::vector<uint8_t>> rows;  // unfiltered packed rows, top first
    std::vector<uint8_t> filters;            // one per row (0..4)
    std::vector<uint8_t> plte, trns;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;  // chunks before the data
    // The upper limit on the number of data chunks. build() divides by it, so it must not be zero.
    size_t idatPieces = 1;

    // The distance the row filters look back. Depths below 8 can give less than one byte, which
    // counts as 1: 1-bit grey is 1 * 1 / 8 = 0, so 1, while 16-bit RGBA is 8. An unknown colour
    // type counts as four channels, so such a file can still be built.
    size_t bytesPerPixel() const {
        int ch = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
        return std::max<size_t>(1, size_t(ch * depth) / 8);
    }

    // PNG stores its integers with the most significant byte first.
    static void be32(std::vector<uint8_t>& o, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
    }
    static void chunk(std::vector<uint8_t>& o, const std::string& type, const std::vector<uint8_t>& data) {
        be32(o, uint32_t(data.size()));
        // Taken after the length is written, because the checksum covers the type and the data but
        // not the length; hence data.size() + 4 bytes below. An index is kept instead of a
        // pointer, since the inserts may move the buffer.
        size_t start = o.size();
        o.insert(o.end(), type.begin(), type.end());
        o.insert(o.end(), data.begin(), data.end());
        be32(o, libdeflate_crc32(0, o.data() + start, data.size() + 4));
    }
    static uint8_t paeth(int a, int b, int c) {
        // With a = 10, b = 20, c = 12 the estimate p is 18 and the distances are 8, 2 and 6, so b
        // is chosen. Ties go to a first, then b, and the decoder must break them the same way.
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }

    std::vector<uint8_t> filtered() const {
        std::vector<uint8_t> raw;
        const size_t bpp = bytesPerPixel();
        for (size_t y = 0; y < rows.size(); ++y) {
            const auto& cur = rows[y];
            // Stands in for the row above the first one, which the filters treat as all zero.
            std::vector<uint8_t> zero(cur.size(), 0);
            // Indexed with the current row's positions, so all rows must have the same length.
            // Prediction uses the unfiltered bytes, which are what a decoder has restored by then.
            const auto& up = y ? rows[y - 1] : zero;
            // The list repeats when it is shorter than the picture, and an empty list means no
            // filtering.
            uint8_t f = filters.empty() ? 0 : filters[y % filters.size()];
            raw.push_back(f);
            for (size_t i = 0; i < cur.size(); ++i) {
                int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
                // An unknown filter number predicts 0 but is still written to the row, which lets
                // a test build a file with filter 5.
                int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paeth(a, b, c) : 0;
                // The difference wraps modulo 256: a byte of 3 predicted as 250 is stored as 9,
                // and 250 + 9 wraps back to 3.
                raw.push_back(uint8_t(cur[i] - pred));
            }
        }
        return raw;
    }

    // Nothing is validated. Header fields and rows are written as they stand, even if they
    // contradict each other, and the checksums always match, so a refusal has to come from the
    // content. Calling it twice without changes gives the same bytes.
    std::vector<uint8_t> build() const {
        std::vector<uint8_t> o = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> ihdr;
        be32(ihdr, width);
        be32(ihdr, height);
        ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, interlace});
        chunk(o, "IHDR", ihdr);
        for (auto& [t, d] : extra) chunk(o, t, d);
        if (!plte.empty()) chunk(o, "PLTE", plte);
        if (!trns.empty()) chunk(o, "tRNS", trns);
        std::vector<uint8_t> raw = filtered();
        libdeflate_compressor* c = libdeflate_alloc_compressor(6);
        std::vector<uint8_t> z(libdeflate_zlib_compress_bound(c, raw.size()));
        // The buffer starts at the worst-case size and is cut down to the number of bytes actually
        // written.
        z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
        libdeflate_free_compressor(c);
        // Rounded up so that no remainder is left over: 10 bytes in 4 pieces gives chunks of 3, 3,
        // 3 and 1. A zlib stream is never empty, so the step is at least 1 and the loop ends.
        size_t piece = (z.size() + idatPieces - 1) / idatPieces;
        for (size_t at = 0; at < z.size(); at += piece)
            chunk(o, "IDAT", std::vector<uint8_t>(z.begin() + at, z.begin() + std::min(z.size(), at + piece)));
        chunk(o, "IEND", {});
        return o;
    }
};

// A picture of `samples` per pixel (channel values at the given depth), packed into rows.
struct Fixture {
    PngBuilder png;
    std::vector<uint8_t> want;  // RGBA8, top row first
};

Fixture makeFixture(uint8_t colorType, uint8_t depth, uint32_t w, uint32_t h, unsigned seed) {
    Fixture f;
    f.png.width = w;
    f.png.height = h;
    f.png.colorType = colorType;
    f.png.depth = depth;
    f.png.filters = {0, 1, 2, 3, 4};
    std::mt19937 rng(seed);
    const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
    const uint32_t maxv = (1u << depth) - 1;
    const int paletteSize = colorType == 3 ? int(std::min<uint32_t>(maxv + 1, 200)) : 0;
    for (int i = 0; i < paletteSize; ++i) {
        f.png.plte.insert(f.png.plte.end(), {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
        if (i < paletteSize / 2) f.png.trns.push_back(uint8_t(rng()));  // a shorter tRNS: the rest opaque
    }
    auto to8 = [&](uint32_t v) -> int { return depth == 16 ? int(v >> 8) : int(v * 255 / maxv); };
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row((size_t(w) * channels * depth + 7) / 8, 0);
        size_t bit = 0;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t s[4];
            for (int c = 0; c < channels; ++c) {
                s[c] = colorType == 3 ? rng() % paletteSize : rng() & maxv;
                if (depth == 16) {
                    row[bit / 8] = uint8_t(s[c] >> 8);
                    row[bit / 8 + 1] = uint8_t(s[c]);
                } else {
                    row[bit / 8] |= uint8_t(s[c] << (8 - depth - bit % 8));
                }
                bit += depth;
            }
            switch (colorType) {
                case 0:
                    f.want.insert(f.want.end(), {uint8_t(to8(s[0])), uint8_t(to8(s[0])), uint8_t(to8(s[0])), 255});
                    break;
                case 2:
                    f.want.insert(f.want.end(), {uint8_t(to8(s[0])), uint8_t(to8(s[1])), uint8_t(to8(s[2])), 255});
                    break;
                case 3: {
                    const uint8_t* p = &f.png.plte[s[0] * 3];
                    uint8_t a = s[0] < f.png.trns.size() ? f.png.trns[s[0]] : 255;
                    f.want.insert(f.want.end(), {p[0], p[1], p[2], a});
                    break;
                }
                case 4:
                    f.want.insert(f.want.end(),
                                  {uint8_t(to8(s[0])), uint8_t(to8(s[0])), uint8_t(to8(s[0])), uint8_t(to8(s[1]))});
                    break;
                case 6:
                    f.want.insert(f.want.end(),
                                  {uint8_t(to8(s[0])), uint8_t(to8(s[1])), uint8_t(to8(s[2])), uint8_t(to8(s[3]))});
                    break;
            }
        }
        f.png.rows.push_back(row);
    }
    return f;
}

std::vector<uint8_t> sampleRgbaPng(int w = 37, int h = 23) {
    Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.setPixel32(x, y, {uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y), uint8_t(200 + x % 50)});
    return t.encodePng();
}

// Checks that a texture holds `rgba` (top row first) in its bottom-up order.
void expectTextureHolds(const Texture& t, const png::Image& img) {
    ASSERT_EQ(t.width(), img.width);
    ASSERT_EQ(t.height(), img.height);
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        ASSERT_EQ(
            std::memcmp(t.data() + size_t(img.height - 1 - y) * size_t(img.width), img.rgba.data() + y * row, row), 0)
            << "file row " << y;
}

// The same file decoded into caller memory: a padded buffer walked top-down, and textures
// (bottom-up) that are new, of another size, or of the same size holding another picture.
// Each must equal the plain decode, and the padding between rows must stay as it was.
void expectEveryTargetMatches(const std::vector<uint8_t>& bytes, const png::Image& want) {
    // Three spare bytes make the stride no multiple of the pixel size: at width 5 a row takes 20
    // bytes and the next begins at 23. A decoder that assumed tightly packed or aligned rows would
    // fail.
    const std::ptrdiff_t row = std::ptrdiff_t(want.width) * 4, stride = row + 3;
    // The fill value makes any write into the spare bytes visible.
    std::vector<uint8_t> padded(size_t(stride) * size_t(want.height), 0xab);
    int calls = 0;
    std::string err;
    ASSERT_TRUE(png::decodeInto(
        bytes,
        [&](int w, int h) {
            ++calls;
            EXPECT_EQ(w, want.width);
            EXPECT_EQ(h, want.height);
            return png::Target{padded.data(), stride};
        },
        &err))
        << err;
    // The target is requested exactly once, with the final size.
    EXPECT_EQ(calls, 1);
    for (int y = 0; y < want.height; ++y) {
        const uint8_t* r = padded.data() + y * stride;
        ASSERT_EQ(std::memcmp(r, want.rgba.data() + y * row, size_t(row)), 0) << "row " << y;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(r[row + k], 0xab) << "padding after row " << y;
    }
    // The three textures must respectively be allocated, be resized from one column too many, and
    // be reused as they are. The fills below give the last two old pixels that a partial load
    // would leave behind.
    Texture fresh(0, 0), other(want.width + 1, want.height), same(want.width, want.height);
    other.fill32({1, 2, 3, 4});
    same.fill32({5, 6, 7, 8});
    for (Texture* t : {&fresh, &other, &same}) {
        ASSERT_TRUE(t->loadPng(bytes, &err)) << err;
        expectTextureHolds(*t, want);
    }
}

// A refused file never reaches the caller's memory: decodeInto does not ask for it, and a
// texture of the picture's claimed size keeps its pixels.
void expectRefusedUntouched(const std::vector<uint8_t>& bytes, int w, int h) {
    bool asked = false;
    std::string err;
    EXPECT_FALSE(png::decodeInto(
        bytes,
        [&](int, int) {
            asked = true;
            return png::Target{};
        },
        &err));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(err.empty());
    Texture t(std::max(w, 1), std::max(h, 1));
    t.fill32({10, 20, 30, 40});
    EXPECT_FALSE(t.loadPng(bytes));
    EXPECT_EQ(t.width(), std::max(w, 1));
    for (const Rgba8& p : t.pixels()) ASSERT_EQ(p, (Rgba8{10, 20, 30, 40}));
}

}  // namespace

TEST(Png, DecodesEveryColourTypeBitDepthAndRowFilter) {
    struct Case {
        uint8_t colorType, depth;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                          {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    for (const Case& c : cases) {
        for (uint32_t w : {1u, 5u, 13u}) {  // odd widths: sub-byte rows end mid-byte
            SCOPED_TRACE(testing::Message()
                         << "colour type " << int(c.colorType) << ", depth " << int(c.depth) << ", width " << w);
            Fixture f = makeFixture(c.colorType, c.depth, w, 11, w * 31 + c.depth);
            png::Image img;
            std::string err;
            ASSERT_TRUE(png::decode(f.png.build(), img, &err)) << err;
            ASSERT_EQ(img.width, int(w));
            ASSERT_EQ(img.height, 11);
            ASSERT_EQ(img.rgba.size(), f.want.size());
            for (size_t i = 0; i < f.want.size(); ++i) {
                // 16-bit samples may round either way to 8 bits.
                int tol = c.depth == 16 ? 1 : 0;
                ASSERT_NEAR(img.rgba[i], f.want[i], tol) << "byte " << i;
            }
            expectEveryTargetMatches(f.png.build(), img);
        }
    }
}

TEST(Png, TransparentColourKeysOfGreyAndRgb) {
    Fixture grey = makeFixture(0, 8, 4, 1, 1);
    grey.png.rows = {{10, 20, 10, 30}};
    // The key is one 16-bit value with the high byte first, here grey 10. The first and third
    // pixels match it and become transparent, while 20 stays opaque.
    grey.png.trns = {0, 10};
    png::Image img;
    ASSERT_TRUE(png::decode(grey.png.build(), img));
    EXPECT_EQ(img.rgba[3], 0);
    EXPECT_EQ(img.rgba[7], 255);
    EXPECT_EQ(img.rgba[11], 0);

    Fixture rgb = makeFixture(2, 8, 2, 1, 1);
    rgb.png.rows = {{1, 2, 3, 1, 2, 4}};
    // Three 16-bit values: the colour 1, 2, 3. The second pixel differs only in blue and must stay
    // opaque, so all three channels have to be compared.
    rgb.png.trns = {0, 1, 0, 2, 0, 3};
    ASSERT_TRUE(png::decode(rgb.png.build(), img));
    EXPECT_EQ(img.rgba[3], 0);
    EXPECT_EQ(img.rgba[7], 255);
}

TEST(Png, ChunkLayoutsThatMustBeAccepted) {
    Fixture f = makeFixture(6, 8, 9, 7, 5);
    f.png.idatPieces = 4;  // image data split over several chunks
    f.png.extra = {{"tEXt", {'a', 0, 'b'}}, {"pHYs", std::vector<uint8_t>(9, 0)}};  // ancillary: skipped
    png::Image img;
    std::string err;
    ASSERT_TRUE(png::decode(f.png.build(), img, &err)) << err;
    EXPECT_EQ(img.rgba, f.want);
    expectEveryTargetMatches(f.png.build(), img);

    // Bytes after the end chunk are not looked at.
    auto bytes = f.png.build();
    bytes.insert(bytes.end(), {1, 2, 3});
    EXPECT_TRUE(png::decode(bytes, img));
}

TEST(Png, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(PngBuilder&)> damage;
    };
    const Case cases[] = {
        {"unknown critical chunk",
         [](PngBuilder& b) {
             b.extra = {{"ABCD", {1}}};
         }},
        {"interlaced", [](PngBuilder& b) { b.interlace = 1; }},
        {"bad bit depth", [](PngBuilder& b) { b.depth = 3; }},
        {"16-bit palette",
         [](PngBuilder& b) {
             b.colorType = 3;
             b.depth = 16;
         }},
        {"bad colour type", [](PngBuilder& b) { b.colorType = 5; }},
        {"palette image without palette",
         [](PngBuilder& b) {
             b.colorType = 3;
             b.plte.clear();
         }},
        {"unknown row filter",
         [](PngBuilder& b) {
             b.filters = {0, 0, 5};
         }},
        {"zero width", [](PngBuilder& b) { b.width = 0; }},
        {"too few rows", [](PngBuilder& b) { b.rows.pop_back(); }},
        {"too many rows", [](PngBuilder& b) { b.rows.push_back(b.rows.back()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = makeFixture(6, 8, 6, 4, 9);
        c.damage(f.png);
        png::Image img;
        std::string err;
        bool ok = true;
        try {
            ok = png::decode(f.png.build(), img, &err);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "decode threw " << e.what();
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(err.empty());
        expectRefusedUntouched(f.png.build(), int(f.png.width), int(f.png.height));
    }

    // Palette indexes past the palette's end.
    Fixture pal = makeFixture(3, 8, 3, 1, 2);
    pal.png.plte.resize(6);  // two entries
    pal.png.trns.clear();
    pal.png.rows = {{0, 1, 2}};
    png::Image img;
    std::string err;
    EXPECT_FALSE(png::decode(pal.png.build(), img, &err));
    EXPECT_NE(err.find("palette"), std::string::npos) << err;
    expectRefusedUntouched(pal.png.build(), 3, 1);
}

TEST(Png, TruncatedAtAnyOffsetFailsCleanly) {
    const auto good = sampleRgbaPng();
    // Proves that the whole file is good, and supplies the size for the textures that must stay
    // unchanged.
    png::Image ok;
    ASSERT_TRUE(png::decode(good, ok));
    // Runs from the empty file to the one that lacks only its last byte, so even a cut inside the
    // end chunk must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        png::Image img;
        std::string err;
        EXPECT_FALSE(png::decode(cut, img, &err)) << "truncated to " << n << " bytes";
        EXPECT_FALSE(err.empty());
        expectRefusedUntouched(cut, ok.width, ok.height);
    }
}

TEST(Png, FlippedBitsFailOrDecodeTheSamePicture) {
    const auto good = sampleRgbaPng();
    png::Image want;
    ASSERT_TRUE(png::decode(good, want));
    int refused = 0;
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit : {0, 3, 7}) {
            auto bad = good;
            bad[i] ^= uint8_t(1 << bit);
            png::Image img;
            if (png::decode(bad, img)) {
                EXPECT_EQ(img.rgba, want.rgba) << "byte " << i;
            } else {
                ++refused;
            }
        }
    // Every chunk is covered by its CRC, so nearly every flip is caught.
    EXPECT_GT(refused, int(good.size()) * 3 - 12);
}

TEST(Png, DamagedImageDataWithMatchingChecksumsFailsOrDecodesTheSame) {
    // Corrupt the compressed stream itself and fix up the chunk CRC, so the inflater has to cope.
    Fixture f = makeFixture(6, 8, 19, 13, 3);
    const auto good = f.png.build();
    png::Image want;
    ASSERT_TRUE(png::decode(good, want));
    // The header chunk takes 4 bytes of length, 4 of type, 13 of data and 4 of checksum. The
    // fixture adds no other chunks, so the data chunk's length field is at offset 33; its contents
    // begin 8 bytes later.
    const size_t idat = 8 + 25;  // signature + IHDR chunk
    ASSERT_EQ(std::memcmp(good.data() + idat + 4, "IDAT", 4), 0);
    const uint32_t len = (uint32_t(good[idat]) << 24) | (good[idat + 1] << 16) | (good[idat + 2] << 8) | good[idat + 3];
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < len; ++i) {
        auto bad = good;
        // The mask lies between 1 and 255, never 0, so the byte really changes.
        bad[idat + 8 + i] ^= uint8_t(1 + rng() % 255);
        uint32_t crc = libdeflate_crc32(0, bad.data() + idat + 4, len + 4);
        // Overwrites the stored checksum right behind the data, high byte first, so the chunk
        // looks intact and the damage has to be noticed further in.
        for (int k = 0; k < 4; ++k) bad[idat + 8 + len + k] = uint8_t(crc >> (24 - 8 * k));
        png::Image img;
        std::string err;
        if (png::decode(bad, img, &err)) {
            EXPECT_EQ(img.rgba, want.rgba) << "byte " << i;
        } else {
            EXPECT_FALSE(err.empty());
            expectRefusedUntouched(bad, want.width, want.height);
        }
    }
}

TEST(Png, HeadersClaimingMoreThan8192PixelsAreRefusedBeforeDecoding) {
    struct Case {
        uint32_t w, h;
        bool accepted;
    };
    // Each file carries a one-pixel image: a decoder that believed the header would need gigabytes.
    const Case cases[] = {{8193, 1, false},        {1, 8193, false},
                          {100000, 100000, false}, {0x7fffffffu, 0x7fffffffu, false},
                          {0xffffffffu, 1, false}, {8192, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Fixture f = makeFixture(6, 8, 1, 1, 1);
        f.png.width = c.w;
        f.png.height = c.h;
        const auto bytes = f.png.build();
        png::Image img;
        std::string err;
        EXPECT_FALSE(png::decode(bytes, img, &err));  // the accepted size still lacks its pixels
        int w = 0, h = 0;
        EXPECT_EQ(png::readSize(bytes, w, h), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(err.find("8192"), std::string::npos) << err;
            EXPECT_TRUE(img.rgba.empty());
        }
    }
}

TEST(Png, EncoderOutputIsReadByTheDecoderForOddSizes) {
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {255, 1}, {1, 300}, {64, 64}}) {
        Texture t(w, h);
        std::mt19937 rng(w * 1000 + h);
        for (auto& p : t.pixels()) p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        // Each picture is written at several explicit levels, and the pixels must come back the
        // same whatever the compression.
        for (int level : {0, 1, 6, 12}) {
            Texture back(0, 0);
            ASSERT_TRUE(back.loadPng(t.encodePng(level))) << w << "x" << h << " level " << level;
            ASSERT_EQ(back.width(), w);
            ASSERT_EQ(back.height(), h);
            // Both textures store their rows bottom-up, so they can be compared directly without
            // flipping.
            EXPECT_TRUE(std::equal(t.pixels().begin(), t.pixels().end(), back.pixels().begin()));
        }
    }
    // A texture without pixels gives no bytes at all, not a file with a zero size.
    EXPECT_TRUE(Texture(0, 0).encodePng().empty());
}

TEST(Png, FailedLoadLeavesTheTextureAsItWas) {
    Texture t(2, 2);
    t.fill(Color(1, 0, 0, 1));
    // Begins like a PNG signature and then departs from it, so checking the first four bytes alone
    // would not be enough.
    std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    std::string err;
    EXPECT_FALSE(t.loadPng(junk, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.getPixel32(1, 1), (Rgba8{255, 0, 0, 255}));
}

// The default encoder writes its own deflate stream: the row filters it uses, both match distances,
// several blocks and the widest rows (where the row above is beyond the deflate window) must
// come back exactly.
TEST(Png, RunDeflateEncoderRoundTripsEveryKindOfRowWholeOrInSlices) {
    struct Case {
        const char* what;
        int w, h;
        std::function<Rgba8(int x, int y, std::mt19937& rng)> pixel;
    };
    const Case cases[] = {
        {"flat bands with a line", 300, 40,
         [](int x, int y, std::mt19937&) {
             if (x == 150 || y == 20) return Rgba8{0, 0, 0, 255};
             return x < 100 ? Rgba8{230, 57, 70, 255} : Rgba8{255, 255, 255, 255};
         }},
        {"smooth gradients", 200, 60,
         [](int x, int y, std::mt19937&) {
             return Rgba8{uint8_t(x), uint8_t(y * 3), uint8_t(x + y), 255};
         }},
        {"diagonal soft strokes", 160, 90,
         [](int x, int y, std::mt19937&) {
             int d = std::abs((x - y) % 40 - 20);
             return Rgba8{uint8_t(255 - d * 6), uint8_t(200 - d * 3), uint8_t(90 + d), uint8_t(255 - d)};
         }},
        {"noise: literals only, several blocks", 400, 400,
         [](int, int, std::mt19937& rng) {
             uint32_t v = rng();
             return Rgba8{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
         }},
        {"rows wider than the window", 8192, 3,
         [](int x, int y, std::mt19937&) {
             return Rgba8{uint8_t(x / 64), uint8_t(y), 9, 255};
         }},
        {"one pixel", 1, 1,
         [](int, int, std::mt19937&) {
             return Rgba8{1, 2, 3, 4};
         }},
        {"one column", 1, 500,
         [](int, int y, std::mt19937&) {
             return Rgba8{uint8_t(y), 0, 0, 255};
         }},
        {"all transparent", 77, 33, [](int, int, std::mt19937&) { return Rgba8{}; }},
    };
    std::set<int> filtersSeen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(1);
        std::vector<uint8_t> px(size_t(c.w) * c.h * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                Rgba8 p = c.pixel(x, y, rng);
                std::memcpy(&px[(size_t(y) * c.w + x) * 4], &p, 4);
            }
        for (bool bottomUp : {false, true}) {
            const uint8_t* start = bottomUp ? px.data() + size_t(c.h - 1) * c.w * 4 : px.data();
            const std::ptrdiff_t stride = (bottomUp ? -1 : 1) * std::ptrdiff_t(c.w) * 4;
            auto bytes = png::encode(start, c.w, c.h, stride);
            // Spread over slices of a few rows (a frame's share each), the file is the same.
            png::Encoder sliced(start, c.w, c.h, stride);
            int slices = 1;
            while (!sliced.step(7)) ++slices;
            EXPECT_EQ(slices, (c.h + 6) / 7);
            EXPECT_EQ(sliced.take(), bytes) << "encoded in slices";
            png::Image img;
            std::string err;
            ASSERT_TRUE(png::decode(bytes, img, &err)) << err;
            ASSERT_EQ(img.width, c.w);
            ASSERT_EQ(img.height, c.h);
            // Which row filters the encoder chose: inflate the one data chunk and read them.
            const size_t idat = 8 + 25, len = (size_t(bytes[idat]) << 24) | (bytes[idat + 1] << 16) |
                                              (bytes[idat + 2] << 8) | bytes[idat + 3];
            std::vector<uint8_t> raw((size_t(c.w) * 4 + 1) * c.h);
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            ASSERT_EQ(libdeflate_zlib_decompress(d, bytes.data() + idat + 8, len, raw.data(), raw.size(), nullptr),
                      LIBDEFLATE_SUCCESS);
            libdeflate_free_decompressor(d);
            for (int y = 0; y < c.h; ++y) filtersSeen.insert(raw[size_t(y) * (size_t(c.w) * 4 + 1)]);
            for (int y = 0; y < c.h; ++y) {
                const uint8_t* want = start + std::ptrdiff_t(y) * stride;
                ASSERT_EQ(std::memcmp(img.rgba.data() + size_t(y) * c.w * 4, want, size_t(c.w) * 4), 0)
                    << "row " << y << (bottomUp ? " (bottom-up source)" : "");
            }
        }
    }
    EXPECT_EQ(filtersSeen, (std::set<int>{0, 1, 2, 3}));
}

namespace {

// Runs a step decoder to its end with `budget` a step; the rows it gives, top row first, or none.
std::vector<uint8_t> decodeInSteps(const std::vector<uint8_t>& file, size_t budget, int* steps = nullptr) {
    png::StepDecoder dec(file);
    int n = 0;
    while (!dec.step(budget)) ++n;
    if (steps) *steps = n + 1;
    if (dec.failed()) {
        EXPECT_FALSE(dec.error().empty());
        return {};
    }
    std::vector<uint8_t> out;
    for (int y = 0; y < dec.height(); ++y) out.insert(out.end(), dec.row(y), dec.row(y) + size_t(dec.width()) * 4);
    return out;
}

}  // namespace

TEST(Png, TheStepDecoderGivesTheWholeDecodersPixelsAndRefusesTheSameDamage) {
    // Our encoder's pictures (flat runs and noise), a split image data and other layouts, in slices
    // from one byte to all at once.
    std::mt19937 rng(5);
    Texture noisy(300, 211);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel32(x, y,
                             x < 150 ? Rgba8{10, 20, 30, 255}
                                     : Rgba8{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
    const std::vector<std::vector<uint8_t>> files = {sampleRgbaPng(), noisy.encodePng(), noisy.encodePng(6),
                                                     noisy.encodePng(0)};
    for (const auto& file : files) {
        png::Image want;
        ASSERT_TRUE(png::decode(file, want));
        for (size_t budget : {size_t(1), size_t(1000), size_t(1) << 16, SIZE_MAX}) {
            int steps = 0;
            EXPECT_EQ(decodeInSteps(file, budget, &steps), want.rgba) << "budget " << budget;
            if (budget == 1000 && file.size() > 50000) {
                EXPECT_GT(steps, 100) << "not spread over its steps";
            }
        }
    }
    // Damage: whatever the whole decoder refuses, the step decoder refuses too (and vice versa).
    const auto good = sampleRgbaPng();
    for (size_t i = 8; i < good.size(); i += 3) {
        auto bad = good;
        bad[i] ^= 0x10;
        png::Image img;
        const bool whole = png::decode(bad, img);
        const std::vector<uint8_t> stepped = decodeInSteps(bad, 64);
        EXPECT_EQ(whole, !stepped.empty()) << "byte " << i;
        if (whole) {
            EXPECT_EQ(stepped, img.rgba) << "byte " << i;
        }
    }
    for (size_t n : {size_t(0), size_t(7), size_t(40), good.size() / 2, good.size() - 13}) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_TRUE(decodeInSteps(cut, 100).empty()) << "truncated to " << n;
    }
}
