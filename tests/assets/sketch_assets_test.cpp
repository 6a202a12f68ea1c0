// Checks the generated sketches, colour wheel, stamps, swatches and pattern papers as the app's
// loaders read them (through the resource loader, row 0 at the bottom).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/Resources.h"
#include "render/Texture.h"

using namespace cb;

namespace {

constexpr int kW = 1613, kH = 1042;

std::string two(int n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::setRoot(CB_TEST_ASSET_DIR); }
};

bool isWhite(Rgba8 p) { return p == Rgba8{255, 255, 255, 255}; }

// 4-connected labels of the opaque white pixels; -1 elsewhere. Returns the number of areas.
int labelWhite(const Texture& t, std::vector<int>& label) {
    const int w = t.width(), h = t.height();
    label.assign(size_t(w) * h, -1);
    std::vector<int> stack;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (label[size_t(y) * w + x] >= 0 || !isWhite(t.getPixel32(x, y))) continue;
            label[size_t(y) * w + x] = n;
            stack.push_back(y * w + x);
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                const int px = p % w, py = p / w;
                const int nx[4] = {px + 1, px - 1, px, px}, ny[4] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                    const size_t q = size_t(ny[k]) * w + nx[k];
                    if (label[q] >= 0 || !isWhite(t.getPixel32(nx[k], ny[k]))) continue;
                    label[q] = n;
                    stack.push_back(int(q));
                }
            }
            ++n;
        }
    return n;
}

}  // namespace

class SketchAssets : public AssetTest, public ::testing::WithParamInterface<int> {};

TEST_P(SketchAssets, RegionMapAndLineArtAgree) {
    const int n = GetParam();
    const std::string dir = "sketch/00" + two(n) + "/";
    TexturePtr a = Resources::loadTexture(dir + "a");
    TexturePtr b = Resources::loadTexture(dir + "b");
    ASSERT_EQ(a->width(), kW);
    ASSERT_EQ(a->height(), kH);
    ASSERT_EQ(b->width(), kW);
    ASSERT_EQ(b->height(), kH);

    // The boundary is the line's solid core: the soft edge of a line lies over colourable paper,
    // so a fill runs under it. Left white after a fill would be an edge pixel (line alpha below
    // 50 %) that touches a colourable area but is boundary itself.
    int badA = 0, seeThrough = 0, opaqueOverWhite = 0, whiteHalo = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba8 pa = a->getPixel32(x, y), pb = b->getPixel32(x, y);
            if (!isWhite(pa) && pa != Rgba8{0, 0, 0, 255}) ++badA;
            if (!isWhite(pa) && pb.a != 255) ++seeThrough;
            if (isWhite(pa) && pb.a == 255) ++opaqueOverWhite;
            if (isWhite(pa) || pb.a >= 128) continue;
            bool touches = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < kW && ny < kH && isWhite(a->getPixel32(nx, ny))) touches = true;
            }
            whiteHalo += touches;
        }
    EXPECT_EQ(badA, 0) << "region map pixels other than opaque white or black";
    EXPECT_EQ(whiteHalo, 0) << "soft line-edge pixels beside a colourable area that a fill leaves white";
    EXPECT_EQ(seeThrough, 0) << "boundary pixels the line art does not cover fully (paper shows through)";
    EXPECT_EQ(opaqueOverWhite, 0) << "solid line pixels left colourable";

    // Regions as the loader finds them: white areas seeded at scan points. Every white area must
    // hold a scan point (else it could never be coloured), every white pixel lies in exactly one
    // region, and the seeds of one region all agree on it.
    std::vector<int> label;
    const int areas = labelWhite(*a, label);
    std::vector<int> seeds(size_t(areas), 0), size(size_t(areas), 0);
    long white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int l = label[size_t(y) * kW + x];
            if (l < 0) continue;
            ++white;
            ++size[size_t(l)];
            if (x % 10 == 0 && y % 10 == 0) ++seeds[size_t(l)];
        }
    int regions = 0, unreachable = 0;
    long covered = 0;
    for (int i = 0; i < areas; ++i) {
        if (seeds[size_t(i)] > 0) {
            ++regions;
            covered += size[size_t(i)];
        } else {
            ++unreachable;
        }
    }
    EXPECT_EQ(unreachable, 0) << "white areas without a scan point";
    EXPECT_EQ(covered, white) << "white pixels outside every region";
    EXPECT_GE(regions, 30);
    EXPECT_LE(regions, 250);

    // Masks over their bounding boxes never overlap: summing them over the paper gives at most 1.
    std::vector<std::array<int, 4>> box(size_t(areas), {kW, kH, -1, -1});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int l = label[size_t(y) * kW + x];
            if (l < 0) continue;
            auto& bx = box[size_t(l)];
            bx = {std::min(bx[0], x), std::min(bx[1], y), std::max(bx[2], x), std::max(bx[3], y)};
        }
    std::vector<uint8_t> cover(size_t(kW) * kH, 0);
    int overlaps = 0;
    for (int i = 0; i < areas; ++i) {
        const auto& bx = box[size_t(i)];
        for (int y = bx[1]; y <= bx[3]; ++y)
            for (int x = bx[0]; x <= bx[2]; ++x)
                if (label[size_t(y) * kW + x] == i && cover[size_t(y) * kW + x]++) ++overlaps;
    }
    EXPECT_EQ(overlaps, 0);
}

INSTANTIATE_TEST_SUITE_P(AllTwelve, SketchAssets, ::testing::Range(1, 13));

TEST_F(AssetTest, WheelAreasAreFlatAndDistinct) {
    static const int kSamples[38][2] = {
        {336, 565}, {380, 644}, {460, 683}, {557, 687}, {642, 645}, {698, 558}, {704, 465}, {639, 390},
        {573, 341}, {469, 340}, {390, 397}, {333, 467}, {204, 602}, {285, 736}, {427, 833}, {586, 823},
        {746, 744}, {823, 573}, {828, 431}, {751, 290}, {579, 206}, {425, 204}, {282, 279}, {203, 447},
        {84, 630},  {201, 831}, {395, 944}, {631, 950}, {834, 834}, {954, 635}, {955, 402}, {841, 198},
        {635, 81},  {407, 86},  {190, 204}, {77, 398},  {515, 559}, {515, 476}};
    TexturePtr wheel = Resources::loadTexture("menu/palette/wheel");
    ASSERT_GT(wheel->width(), 955);
    ASSERT_GT(wheel->height(), 950);
    const int w = wheel->width(), h = wheel->height();
    std::set<std::tuple<int, int, int, int>> distinct;
    std::vector<uint8_t> seen(size_t(w) * h, 0);
    for (int k = 0; k < 38; ++k) {
        const Rgba8 entry = wheel->getPixel32(kSamples[k][0], kSamples[k][1]);
        SCOPED_TRACE("colour " + std::to_string(k + 1));
        EXPECT_EQ(entry.a, 255);
        distinct.insert({entry.r, entry.g, entry.b, entry.a});
        // The area under the sample: every visible pixel connected to it has the entry's colour.
        std::vector<int> stack{kSamples[k][1] * w + kSamples[k][0]};
        ASSERT_FALSE(seen[size_t(stack[0])]) << "sample lies in another colour's area";
        seen[size_t(stack[0])] = 1;
        int area = 0, wrong = 0;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            ++area;
            const int px = p % w, py = p / w;
            if (wheel->getPixel32(px, py) != entry) ++wrong;
            const int nx[4] = {px + 1, px - 1, px, px}, ny[4] = {py, py, py + 1, py - 1};
            for (int d = 0; d < 4; ++d) {
                if (nx[d] < 0 || ny[d] < 0 || nx[d] >= w || ny[d] >= h) continue;
                const size_t q = size_t(ny[d]) * w + nx[d];
                if (seen[q] || wheel->getPixel32(nx[d], ny[d]).a == 0) continue;
                seen[q] = 1;
                stack.push_back(int(q));
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(area, 2000) << "area too small to touch";
    }
    EXPECT_EQ(distinct.size(), 38u);
}

TEST_F(AssetTest, StampsAndSwatchesHaveHardShapes) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("menu/palette/texture/" + two(n));
        TexturePtr t = Resources::loadTexture("menu/palette/texture/" + two(n));
        const int w = t->width(), h = t->height();
        ASSERT_GE(w, 16);
        ASSERT_GE(h, 16);
        // Outside the round shape (the corners) the stamp is fully transparent.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {1, 1}, {w - 2, h - 2}})
            EXPECT_EQ(t->getPixel32(x, y).a, 0);
        int sampledInside = 0, soft = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t a = t->getPixel32(x, y).a;
                if (a != 0 && a != 255) ++soft;
                if (a && x % 2 == 0 && y % 2 == 0) ++sampledInside;
            }
        EXPECT_EQ(soft, 0) << "partly transparent pixels";
        EXPECT_GT(sampledInside, w * h / 16) << "the tools' every-second-texel walk finds too little shape";
        EXPECT_GT(t->getPixel32(w / 2, h / 2).a, 0) << "hole in the middle";
    }
}

// Every tool icon is drawn whole: its outermost rows and columns are empty, so nothing of the
// drawing (the bucket's handle once) is cut off by its picture's edge.
TEST_F(AssetTest, ToolIconsAreNotCutOffAtTheirEdges) {
    std::vector<std::string> icons{"menu/tool/eraser/01"};
    for (const char* tool : {"crayon", "marker", "brush", "paint"})
        for (int k = 1; k <= 38; ++k) icons.push_back(std::string("menu/tool/") + tool + "/" + two(k));
    for (int n = 1; n <= 16; ++n) icons.push_back("menu/tool/pattern/" + two(n));
    for (const auto& name : icons) {
        TexturePtr t = Resources::loadTexture(name);
        const int w = t->width(), h = t->height();
        int edge = 0;
        for (int x = 0; x < w; ++x) edge += (t->getPixel32(x, 0).a > 0) + (t->getPixel32(x, h - 1).a > 0);
        for (int y = 0; y < h; ++y) edge += (t->getPixel32(0, y).a > 0) + (t->getPixel32(w - 1, y).a > 0);
        EXPECT_EQ(edge, 0) << name << ": drawn up to its edge";
    }
}

TEST_F(AssetTest, PatternPapersArePaperSizedOpaqueAndDifferent) {
    std::set<std::vector<uint8_t>> seen;
    for (int file = 5; file <= 20; ++file) {
        SCOPED_TRACE("menu/palette/texture_paper/" + two(file));
        TexturePtr t = Resources::loadTexture("menu/palette/texture_paper/" + two(file));
        ASSERT_EQ(t->width(), kW);
        ASSERT_EQ(t->height(), kH);
        std::set<std::tuple<int, int, int>> colours;
        int transparent = 0;
        std::vector<uint8_t> sample;
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 7) {
                const Rgba8 p = t->getPixel32(x, y);
                transparent += p.a != 255;
                colours.insert({p.r, p.g, p.b});
                sample.insert(sample.end(), {p.r, p.g, p.b});
            }
        EXPECT_EQ(transparent, 0);
        EXPECT_GE(colours.size(), 2u) << "a flat paper is no pattern";
        EXPECT_TRUE(seen.insert(sample).second) << "same as an earlier paper";
    }
}

TEST_F(AssetTest, PatternGridSplitsIntoSixteenCells) {
    TexturePtr g = Resources::loadTexture("menu/palette/pattern_grid");
    ASSERT_EQ(g->width() % 4, 0);
    ASSERT_EQ(g->height() % 4, 0);
    const int cw = g->width() / 4, ch = g->height() / 4;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const Rgba8 p = g->getPixel32(col * cw + cw / 2, row * ch + ch / 2);
            EXPECT_EQ(p.a, 255) << "cell " << col << "," << row;
        }
}

// The clear box's question, drawn into its picture, is as tall in Korean as in English: the
// letters' ink spans about the same rows, and most of the Hangul ink is not the question mark.
// Checked on the built assets and on a fresh single-threaded run of the generator, where a font
// freed while its glyphs were still cached once drew the Hangul at a tenth of its size.
namespace {

struct Ink {
    int top = 1 << 30, bottom = -1;
    long pixels = 0;
};

Ink inkOf(const Texture& t) {
    Ink ink;
    for (int y = 40; y < t.height() - 40; ++y)
        for (int x = 60; x < t.width() - 60; ++x) {
            const Rgba8 p = t.getPixel32(x, y);
            if (p.a < 200 || p.r > 120) continue;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.pixels;
        }
    return ink;
}

void expectReadable(const Texture& en, const Texture& ko) {
    const Ink e = inkOf(en), k = inkOf(ko);
    ASSERT_GT(e.pixels, 1000);
    EXPECT_GE(k.bottom - k.top, (e.bottom - e.top) * 8 / 10) << "Korean letters much shorter than English";
    EXPECT_GE(k.pixels, e.pixels * 6 / 10) << "little Korean ink beside the question mark";
}

}  // namespace

TEST_F(AssetTest, ClearQuestionIsReadableInBothLanguages) {
    expectReadable(*Resources::loadTexture("menu/popup/box_clear_en"),
                   *Resources::loadTexture("menu/popup/box_clear_kr"));
#ifdef CB_TEST_ASSETGEN
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() /
        ("cb_assetgen_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(::getpid()));
    const std::string cmd = "'" CB_TEST_ASSETGEN "' --src '" CB_TEST_SOURCE_DIR "/assets-src' --out '" + out.string() +
                            "' --fonts '" CB_TEST_FONT_DIR "' --only clear-boxes --threads 1 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto load = [&](const char* name) {
        std::ifstream in(out / "menu/popup" / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto t = std::make_unique<Texture>(0, 0);
        EXPECT_TRUE(t->loadPng(bytes)) << name;
        return t;
    };
    const auto en = load("box_clear_en.png"), ko = load("box_clear_kr.png");
    std::filesystem::remove_all(out);
    expectReadable(*en, *ko);
#endif
}
