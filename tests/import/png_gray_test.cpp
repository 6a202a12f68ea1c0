// The import's banded PNG decoder against PNG files written here: every colour type and depth,
// interlaced or not, every row filter, sizes past 8192 pixels a side, and damage at each stage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "import/PngGray.h"
#include "import/Picture_Import.h"
#include "codecs/Png.h"
#include "screens/ImportWords.h"

using namespace picture_import;

namespace {

struct Spec {
    int width = 0, height = 0, colorType = 0, depth = 8;
    bool interlaced = false;
    bool trns = false;  // a transparent colour (grey, RGB) or palette alphas
};

// The samples of pixel (x, y): channel c in 0 .. 2^depth - 1.
using Samples = std::function<uint16_t(int x, int y, int c)>;

int channelsOf(int colorType) {
    return colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
}

void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(uint8_t(v >> (8 * k)));
}
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A PNG file of `spec` holding `px`; every row's filter is the next of 0..4 in turn.
std::vector<uint8_t> writePng(const Spec& spec, const Samples& px, const std::vector<uint8_t>& palette = {},
                              const std::vector<uint8_t>& trns = {}) {
    const int ch = channelsOf(spec.colorType), bits = ch * spec.depth, bpp = std::max(1, bits / 8);
    std::vector<uint8_t> raw;
    int filter = 0;
    static const int sx[7] = {0, 4, 0, 2, 0, 1, 0}, sy[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < (spec.interlaced ? 7 : 1); ++pass) {
        const int x0 = spec.interlaced ? sx[pass] : 0, y0 = spec.interlaced ? sy[pass] : 0;
        const int stepX = spec.interlaced ? dx[pass] : 1, stepY = spec.interlaced ? dy[pass] : 1;
        const int pw = spec.width > x0 ? (spec.width - x0 + stepX - 1) / stepX : 0;
        const int ph = spec.height > y0 ? (spec.height - y0 + stepY - 1) / stepY : 0;
        if (!pw || !ph) continue;
        const size_t rowBytes = (size_t(pw) * bits + 7) / 8;
        std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes);
        for (int j = 0; j < ph; ++j) {
            std::fill(cur.begin(), cur.end(), 0);
            for (int i = 0; i < pw; ++i)
                for (int c = 0; c < ch; ++c) {
                    const uint16_t v = px(x0 + i * stepX, y0 + j * stepY, c);
                    const size_t bit = (size_t(i) * ch + c) * spec.depth;
                    if (spec.depth == 16) {
                        cur[bit / 8] = uint8_t(v >> 8);
                        cur[bit / 8 + 1] = uint8_t(v);
                    } else {
                        cur[bit / 8] |= uint8_t(v << (8 - spec.depth - bit % 8));
                    }
                }
            raw.push_back(uint8_t(filter));
            for (size_t k = 0; k < rowBytes; ++k) {
                const int a = k >= size_t(bpp) ? cur[k - bpp] : 0, b = prev[k],
                          c = k >= size_t(bpp) ? prev[k - bpp] : 0;
                const int pred = filter == 0   ? 0
                                 : filter == 1 ? a
                                 : filter == 2 ? b
                                 : filter == 3 ? (a + b) / 2
                                               : paeth(a, b, c);
                raw.push_back(uint8_t(cur[k] - pred));
            }
            filter = (filter + 1) % 5;
            prev = cur;
        }
    }
    std::vector<uint8_t> z(compressBound(uLong(raw.size())));
    uLongf zn = uLongf(z.size());
    EXPECT_EQ(compress2(z.data(), &zn, raw.data(), uLong(raw.size()), 1), Z_OK);
    z.resize(zn);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(spec.width));
    be32(ihdr, uint32_t(spec.height));
    ihdr.insert(ihdr.end(), {uint8_t(spec.depth), uint8_t(spec.colorType), 0, 0, uint8_t(spec.interlaced ? 1 : 0)});
    chunk(out, "IHDR", ihdr);
    if (!palette.empty()) chunk(out, "PLTE", palette);
    if (!trns.empty()) chunk(out, "tRNS", trns);
    // The image data in three chunks, as writers that stream do.
    const size_t third = z.size() / 3;
    chunk(out, "IDAT", std::vector<uint8_t>(z.begin(), z.begin() + long(third)));
    chunk(out, "IDAT", std::vector<uint8_t>(z.begin() + long(third), z.begin() + long(2 * third)));
    chunk(out, "IDAT", std::vector<uint8_t>(z.begin() + long(2 * third), z.end()));
    chunk(out, "IEND", {});
    return out;
}

GrayPicture decodeBanded(const std::vector<uint8_t>& file, int rowsAStep = 7) {
    PngSlices png(file, kMaxPixels);
    while (!png.read(rowsAStep)) {
    }
    return png.take();
}

std::string refusalOf(const std::vector<uint8_t>& file) {
    try {
        decodeBanded(file);
    } catch (const ImportError& e) {
        return import_words::Words(e);
    }
    return "(accepted)";
}

// What the platform's decoder makes of a file, as luminance over white.
GrayPicture platformGray(const std::vector<uint8_t>& file) {
    cb::png::Image img;
    EXPECT_TRUE(cb::png::decode(file, img));
    GrayPicture g{img.width, img.height, std::vector<uint8_t>(size_t(img.width) * img.height)};
    for (size_t i = 0; i < g.v.size(); ++i) {
        const uint8_t* p = &img.rgba[i * 4];
        const int lum = (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
        g.v[i] = uint8_t(255 - ((255 - lum) * p[3] + 127) / 255);
    }
    return g;
}

}  // namespace

// Every layout, interlaced or not, decodes to what the platform's decoder gives for the same
// pixels: an interlaced file is compared with the same picture written without interlacing.
TEST(PngGray, EveryLayoutInterlacedOrNotGivesThePlatformDecodersPixels) {
    struct Case {
        int colorType, depth;
        bool trns;
    };
    const Case cases[] = {{0, 1, false}, {0, 2, false},  {0, 4, true},  {0, 8, true},  {0, 16, false},
                          {2, 8, true},  {2, 16, false}, {3, 1, false}, {3, 4, true},  {3, 8, true},
                          {4, 8, false}, {4, 16, false}, {6, 8, false}, {6, 16, false}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        // Odd sizes leave some of the seven passes narrow or empty.
        for (const auto& [w, h] : {std::pair{37, 29}, std::pair{5, 3}, std::pair{1, 9}}) {
            const int max = (1 << c.depth) - 1;
            std::vector<uint16_t> values(size_t(w) * h * 4);
            for (auto& v : values) v = uint16_t(rng() % (max + 1));
            std::vector<uint8_t> palette, trns;
            if (c.colorType == 3) {
                for (int i = 0; i <= max; ++i)
                    palette.insert(palette.end(), {uint8_t(i * 37), uint8_t(i * 91), uint8_t(255 - i)});
                if (c.trns)
                    for (int i = 0; i <= max; ++i) trns.push_back(uint8_t(i * 53));
            } else if (c.trns) {
                // The first pixel's colour is the transparent one.
                for (int ch = 0; ch < channelsOf(c.colorType); ++ch)
                    trns.insert(trns.end(), {uint8_t(values[ch] >> 8), uint8_t(values[ch])});
            }
            const Samples px = [&](int x, int y, int ch) {
                const uint16_t v = values[(size_t(y) * w + x) * 4 + ch];
                return c.trns && c.colorType != 3
                           ? values[ch] * uint16_t((x + y) % 3 == 0) + v * uint16_t((x + y) % 3 != 0)
                           : v;
            };
            Spec spec{w, h, c.colorType, c.depth, false, c.trns};
            const GrayPicture want = platformGray(writePng(spec, px, palette, trns));
            for (bool interlaced : {false, true}) {
                spec.interlaced = interlaced;
                const GrayPicture got = decodeBanded(writePng(spec, px, palette, trns));
                ASSERT_EQ(got.width, w);
                ASSERT_EQ(got.height, h);
                EXPECT_EQ(got.v, want.v) << "colour type " << c.colorType << " depth " << c.depth << " interlaced "
                                         << interlaced << " " << w << "x" << h;
            }
        }
    }
}

// Past the platform decoder's 8192 a side, within the pixel limit: a 9000 x 3000 panorama, and
// an interlaced 16-bit picture 12000 pixels tall; the pixel limit and a side limit still hold.
TEST(PngGray, PicturesWiderOrTallerThan8192OpenWithinThePixelLimit) {
    const Samples stripes = [](int x, int y, int) { return uint16_t(((x / 50 + y / 70) % 2) ? 255 : 0); };
    const GrayPicture wide = decodeBanded(writePng({9000, 3000, 0, 8}, stripes), 400);
    ASSERT_EQ(wide.width, 9000);
    ASSERT_EQ(wide.height, 3000);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8999, 2999}, std::pair{4321, 1234}, std::pair{8800, 10}})
        EXPECT_EQ(wide.v[size_t(y) * 9000 + x], stripes(x, y, 0)) << x << "," << y;

    const Samples deep = [](int x, int y, int) { return uint16_t(((x / 40 + y / 90) % 2) ? 0xFFFF : 0x0101); };
    const GrayPicture tall = decodeBanded(writePng({700, 12000, 0, 16, true}, deep), 1000);
    ASSERT_EQ(tall.height, 12000);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{699, 11999}, std::pair{333, 7777}})
        EXPECT_EQ(tall.v[size_t(y) * 700 + x], deep(x, y, 0) >> 8) << x << "," << y;

    // The header's claim is refused before any pixel memory: 7000 x 7000 is over 40 MP, the
    // largest sides a header can hold overflow no arithmetic, a side past 65535 is too long.
    auto claim = [](uint32_t w, uint32_t h) {
        std::vector<uint8_t> f = writePng({16, 16, 0, 8}, [](int, int, int) { return uint16_t(9); });
        for (int k = 0; k < 4; ++k) f[16 + k] = uint8_t(w >> (24 - 8 * k)), f[20 + k] = uint8_t(h >> (24 - 8 * k));
        const uLong crc = crc32(0, f.data() + 12, 17);
        for (int k = 0; k < 4; ++k) f[29 + k] = uint8_t(crc >> (24 - 8 * k));
        return f;
    };
    EXPECT_NE(refusalOf(claim(7000, 7000)).find("too large"), std::string::npos);
    EXPECT_NE(refusalOf(claim(0xFFFFFFFFu, 0xFFFFFFFFu)).find("too large"), std::string::npos)
        << refusalOf(claim(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_NE(refusalOf(claim(0x7FFFFFFFu, 2)).find("too large"), std::string::npos);
    EXPECT_NE(refusalOf(claim(100000, 1)).find("65535"), std::string::npos) << refusalOf(claim(100000, 1));
    EXPECT_NE(refusalOf(claim(0, 5)).find("empty"), std::string::npos);
    EXPECT_THROW(checkSize(0xFFFFFFFFLL, 0xFFFFFFFFLL), ImportError);
    EXPECT_NO_THROW(checkSize(kMaxSide, kMaxPixels / kMaxSide));
}

// Damage anywhere is refused with a reason, wherever the band that reaches it is.
TEST(PngGray, DamageIsRefusedInTheBandThatReachesIt) {
    const Samples px = [](int x, int y, int c) { return uint16_t((x * 7 + y * 3 + c) & 255); };
    const std::vector<uint8_t> good = writePng({300, 200, 2, 8}, px);
    ASSERT_EQ(refusalOf(good), "(accepted)");
    auto flip = [&](size_t at) {
        std::vector<uint8_t> b = good;
        b[at] ^= 0x40;
        return b;
    };
    const size_t idat = 8 + 25 + 8;  // the first IDAT's data
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"IHDR CRC", flip(30)},
        {"IDAT data (CRC)", flip(idat + 10)},
        {"cut in the image data", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"no IEND", std::vector<uint8_t>(good.begin(), good.end() - 12)},
        {"not a PNG", flip(1)},
    };
    for (const auto& [what, bytes] : cases) {
        const std::string r = refusalOf(bytes);
        EXPECT_NE(r, "(accepted)") << what;
        EXPECT_TRUE(r.find("PNG") != std::string::npos || r.find("not a picture") != std::string::npos)
            << what << ": " << r;
    }
    // Image data that inflates to fewer rows than the header says, with valid checksums.
    std::vector<uint8_t> shortData = writePng({300, 100, 2, 8}, px);
    for (int k = 0; k < 4; ++k) shortData[20 + k] = uint8_t(200 >> (24 - 8 * k));  // claims 200 rows
    const uLong crc = crc32(0, shortData.data() + 12, 17);
    for (int k = 0; k < 4; ++k) shortData[29 + k] = uint8_t(crc >> (24 - 8 * k));
    EXPECT_NE(refusalOf(shortData).find("ends early"), std::string::npos) << refusalOf(shortData);
    // A palette index past the palette.
    const std::vector<uint8_t> pal =
        writePng({8, 8, 3, 8}, [](int x, int, int) { return uint16_t(x); }, {1, 2, 3, 4, 5, 6});
    EXPECT_NE(refusalOf(pal).find("palette"), std::string::npos) << refusalOf(pal);
}
