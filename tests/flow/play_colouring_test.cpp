// The app binary offscreen on sketch 4: fill a region with the paint bucket, draw a crayon stroke,
// then check the screenshot and the stored colouring pixel by pixel against the region map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/AppFolders.h"
#include "core/Sketch_Info.h"
#include "menus/Play_MenuPaletteBox.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "scene/PlayScene.h"
#include "store/G_SaveCtr.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1613, kH = 1042;

// Region labels of a region map: 4-connected areas of pure white; 0 elsewhere.
struct Regions {
    std::vector<int> label;
    std::vector<int> size{0};
    int at(int x, int y) const { return label[size_t(y) * kW + x]; }
};

Regions labelRegions(const cb::Texture& map) {
    Regions r;
    r.label.assign(size_t(kW) * kH, 0);
    auto white = [&](int x, int y) { return map.getPixel32(x, y) == cb::Rgba8{255, 255, 255, 255}; };
    std::deque<std::pair<int, int>> q;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (r.at(x, y) || !white(x, y)) continue;
            const int id = int(r.size.size());
            r.size.push_back(0);
            q.push_back({x, y});
            r.label[size_t(y) * kW + x] = id;
            while (!q.empty()) {
                auto [px, py] = q.front();
                q.pop_front();
                ++r.size.back();
                const int nx[4] = {px, px + 1, px, px - 1}, ny[4] = {py + 1, py, py - 1, py};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= kW || ny[k] >= kH) continue;
                    if (r.at(nx[k], ny[k]) || !white(nx[k], ny[k])) continue;
                    r.label[size_t(ny[k]) * kW + nx[k]] = id;
                    q.push_back({nx[k], ny[k]});
                }
            }
        }
    return r;
}

// A paper pixel whose neighbourhood (m around, plus halfW more across) lies in one region: in
// region `wantLabel`, or else in any region of 20000 pixels or more other than `avoid`.
bool findOpen(const Regions& r, int m, int& ox, int& oy, int wantLabel = 0, int halfW = 0, int avoid = -1) {
    for (int y = 60; y < kH - 60; y += 9)
        for (int x = 60; x < kW - 60; x += 9) {
            const int id = r.at(x, y);
            if (!id || id == avoid || (wantLabel && id != wantLabel) || (!wantLabel && r.size[size_t(id)] < 20000))
                continue;
            bool ok = true;
            for (int dy = -m; dy <= m && ok; dy += 2)
                for (int dx = -m - halfW; dx <= m + halfW && ok; dx += 2) {
                    const int xx = x + dx, yy = y + dy;
                    ok = xx >= 0 && yy >= 0 && xx < kW && yy < kH && r.at(xx, yy) == id;
                }
            if (ok) {
                ox = x;
                oy = y;
                return true;
            }
        }
    return false;
}

// Script offset from the centre of "Paper" to a paper pixel (one world unit per paper pixel).
std::string at(int px, int py) { return "@Paper+" + std::to_string(px - 806) + "," + std::to_string(py - 521); }

class PlayColouring : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cbplay.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(const std::string& script, const std::string& extra = "") {
        std::ofstream(dir_ / "script.txt") << script;
        const std::string cmd =
            "cd '" + dir_.string() + "' && '" CB_TEST_BINARY "' " CB_TEST_FOLDER_ARGS " --offscreen --size 1920x1080" +
            " --lang en --sketch 4 --assets '" CB_TEST_ASSET_DIR "' --script script.txt" + extra + " > log.txt 2>&1";
        return std::system(cmd.c_str());
    }
    fs::path dir_;
};

TEST_F(PlayColouring, PaintBucketAndCrayonStayInsideTheirRegions) {
    cb::Texture map(0, 0);
    {
        std::ifstream in(std::string(CB_TEST_ASSET_DIR) + "/sketch/0004/a.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(map.loadPng(bytes));
        ASSERT_EQ(map.width(), kW);
        ASSERT_EQ(map.height(), kH);
    }
    const Regions regions = labelRegions(map);

    // Region C, the largest, gets a 240 px crayon stroke well away from its lines; region A, another
    // large one, gets the bucket.
    int C = 1;
    for (size_t id = 1; id < regions.size.size(); ++id)
        if (regions.size[id] > regions.size[size_t(C)]) C = int(id);
    int cx = 0, cy = 0;
    ASSERT_TRUE(findOpen(regions, 40, cx, cy, C, 120));
    int ax = 0, ay = 0;
    ASSERT_TRUE(findOpen(regions, 12, ax, ay, 0, 0, C));
    const int A = regions.at(ax, ay);
    // A neighbour of A: the first other region across a line, looking right, left, up or down
    // from the tap point. (bx, by) ends a few pixels inside it, (lx, ly) in the middle of the line.
    int bx = ax, by = ay, lx = 0, ly = 0, B = A;
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    auto inside = [](int x, int y) { return x >= 0 && y >= 0 && x < kW && y < kH; };
    for (const auto& d : dirs) {
        int x = ax, y = ay;
        while (inside(x, y) && regions.at(x, y) != 0 && regions.at(x, y) == A) x += d[0], y += d[1];
        const int x0 = x, y0 = y;
        while (inside(x, y) && regions.at(x, y) == 0) x += d[0], y += d[1];
        if (!inside(x, y) || regions.at(x, y) == A) continue;
        lx = (x0 + x) / 2, ly = (y0 + y) / 2;  // the middle of the line
        B = regions.at(x, y);
        for (int k = 0; k < 5 && inside(x + d[0], y + d[1]) && regions.at(x + d[0], y + d[1]) == B; ++k)
            x += d[0], y += d[1];
        bx = x, by = y;
        if (std::abs(by - cy) > 30 || std::abs(bx - cx) > 160) break;  // not under the stroke
        B = A;
    }
    ASSERT_NE(B, 0);
    ASSERT_NE(B, A);

    // Colour 1 for the bucket; colour 17 for the crayon, picked on the wheel.
    const auto& s17 = Play_MenuPaletteBox::kSamplePos[16];
    const std::string wheel17 =
        "@PaletteWheel+" + std::to_string(s17[0] - 515) + ".5," + std::to_string(s17[1] - 515) + ".5";
    const std::string script =
        "frames 8\n"
        "tap @MenuTools\nframes 2\ntap @Tool4\nframes 2\n"
        "tap " +
        at(ax, ay) +
        "\nframes 2\n"
        "tap @MenuPalette\nframes 2\ntap " +
        wheel17 +
        "\nframes 2\n"
        "tap @MenuTools\nframes 2\ntap @Tool0\nframes 2\n"
        "drag " +
        at(cx - 120, cy) + " " + at(cx + 120, cy) +
        " 12\nframes 3\n"
        "screenshot shot.png\nquit\n";
    ASSERT_EQ(run(script), 0) << std::ifstream(dir_ / "log.txt").rdbuf();

    // The stored colouring, written when the play screen closed with the app.
    const fs::path stored = dir_ / "SaveData" / G_SaveCtr::SketchFileName(3);
    ASSERT_TRUE(fs::exists(stored)) << "nothing stored in " << stored;
    const Sketch_Info info = G_SaveCtr::BinaryDeserialize<Sketch_Info>(stored.string());
    ASSERT_TRUE(info.txbyte);
    cb::Texture paper(0, 0);
    ASSERT_TRUE(paper.loadPng(*info.txbyte));
    ASSERT_EQ(paper.width(), kW);

    cb::Texture wheelPic(0, 0);
    {
        std::ifstream in(std::string(CB_TEST_ASSET_DIR) + "/menu/palette/wheel.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(wheelPic.loadPng(bytes));
    }
    const auto& s1 = Play_MenuPaletteBox::kSamplePos[0];
    const cb::Rgba8 colour1 = wheelPic.getPixel32(s1[0], s1[1]);
    const cb::Rgba8 colour17 = wheelPic.getPixel32(s17[0], s17[1]);
    const cb::Rgba8 white{255, 255, 255, 255};

    // Every pixel of A has colour 1; C holds colour 17 along the stroke; every other pixel of
    // the paper (lines and all other regions) is still white.
    long inA = 0, strokeC = 0, stray = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int id = regions.at(x, y);
            const cb::Rgba8 p = paper.getPixel32(x, y);
            if (id == A) {
                inA += p == colour1;
            } else if (id == C && p == colour17) {
                ++strokeC;
            } else if (!(p == white)) {
                ++stray;
            }
        }
    EXPECT_EQ(inA, regions.size[size_t(A)]) << "the bucket fills all of region A";
    EXPECT_GT(strokeC, 240 * 10) << "the stroke covers a band along its path";
    EXPECT_EQ(stray, 0) << "no colour outside A and the stroke's region";
    EXPECT_EQ(paper.getPixel32(cx, cy), colour17);

    // The screenshot: colour inside, the line dark, the neighbour white.
    std::ifstream in(dir_ / "shot.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    cb::png::Image shot;
    ASSERT_TRUE(cb::png::decode(bytes, shot));
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    // Paper pixel (x, y) shows at window column 294 + x, row 1060 - y.
    auto pix = [&](int x, int y) {
        const size_t i = (size_t(1060 - y) * 1920 + size_t(294 + x)) * 4;
        return cb::Rgba8{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2], shot.rgba[i + 3]};
    };
    EXPECT_EQ(pix(ax, ay), (cb::Rgba8{colour1.r, colour1.g, colour1.b, 255}));
    EXPECT_EQ(pix(cx, cy), (cb::Rgba8{colour17.r, colour17.g, colour17.b, 255}));
    EXPECT_EQ(pix(bx, by), white) << "the neighbour across the line stays white";
    const cb::Rgba8 line = pix(lx, ly);
    EXPECT_LT(int(line.r) + line.g + line.b, 3 * 160) << "the line between A and its neighbour is drawn dark";

    // The whole paper on screen is the stored colouring with the line art over it, pixel for
    // pixel at the place where presses land (paper x 0 under window column 294): nothing is drawn
    // a pixel aside. Blending may round a channel by one.
    cb::Texture art(0, 0);
    {
        std::ifstream artIn(std::string(CB_TEST_ASSET_DIR) + "/sketch/0004/b.png", std::ios::binary);
        std::vector<uint8_t> artBytes((std::istreambuf_iterator<char>(artIn)), {});
        ASSERT_TRUE(art.loadPng(artBytes));
    }
    auto differing = [&](int offset) {
        long n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 1; x + 1 < kW; ++x) {
                const cb::Rgba8 c = paper.getPixel32(x + offset, y), l = art.getPixel32(x + offset, y);
                const cb::Rgba8 s = pix(x, y);
                const int want[3] = {(l.r * l.a + c.r * (255 - l.a)) / 255, (l.g * l.a + c.g * (255 - l.a)) / 255,
                                     (l.b * l.a + c.b * (255 - l.a)) / 255};
                if (std::abs(s.r - want[0]) > 2 || std::abs(s.g - want[1]) > 2 || std::abs(s.b - want[2]) > 2) ++n;
            }
        return n;
    };
    EXPECT_EQ(differing(0), 0) << "screen pixels that differ from the colouring and line art under them";
    EXPECT_GT(differing(-1), 1000) << "the comparison sees a one-pixel shift";
}

}  // namespace

// Undo and redo through the binary, across a restart: fill two regions, undo the second with the
// button, quit; start again, redo it with the key, quit; start again, undo it with a two-finger
// tap. The stored colouring and the screenshots show each state.
TEST_F(PlayColouring, FillUndoRestartRedo) {
    cb::Texture map(0, 0);
    {
        std::ifstream in(std::string(CB_TEST_ASSET_DIR) + "/sketch/0004/a.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(map.loadPng(bytes));
    }
    const Regions regions = labelRegions(map);
    int ax = 0, ay = 0, cx = 0, cy = 0;
    ASSERT_TRUE(findOpen(regions, 12, ax, ay));
    ASSERT_TRUE(findOpen(regions, 12, cx, cy, 0, 0, regions.at(ax, ay)));
    const int A = regions.at(ax, ay), C = regions.at(cx, cy);
    const cb::Rgba8 white{255, 255, 255, 255};

    auto stored = [&] {
        const Sketch_Info info = G_SaveCtr::BinaryDeserialize<Sketch_Info>((dir_ / "SaveData/Sketch003.df").string());
        cb::Texture paper(0, 0);
        EXPECT_TRUE(info.txbyte && paper.loadPng(*info.txbyte));
        return std::make_pair(paper.getPixel32(ax, ay), paper.getPixel32(cx, cy));
    };
    auto shot = [&](int x, int y) {
        std::ifstream in(dir_ / "shot.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        cb::png::Image img;
        EXPECT_TRUE(cb::png::decode(bytes, img));
        const size_t i = (size_t(1060 - y) * 1920 + size_t(294 + x)) * 4;
        return cb::Rgba8{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    };
    const std::string bucket = "frames 8\ntap @MenuTools\nframes 2\ntap @Tool4\nframes 2\n";

    ASSERT_EQ(run(bucket + "tap " + at(ax, ay) + "\nframes 2\ntap " + at(cx, cy) + "\nframes 2\n" +
                  "tap @PlayUndo\nframes 2\nscreenshot shot.png\nquit\n"),
              0)
        << std::ifstream(dir_ / "log.txt").rdbuf();
    const auto [a1, c1] = stored();
    EXPECT_NE(a1, white);
    EXPECT_EQ(c1, white);
    EXPECT_EQ(shot(cx, cy), white);
    ASSERT_TRUE(fs::exists(dir_ / "SaveData/Sketch003.undo"));

    ASSERT_EQ(run("frames 8\nkey redo\nframes 2\nscreenshot shot.png\nquit\n"), 0)
        << std::ifstream(dir_ / "log.txt").rdbuf();
    const auto [a2, c2] = stored();
    EXPECT_EQ(a2, a1);
    EXPECT_EQ(c2, a1) << "the fill of " << C << " is back, in the colour of " << A;
    EXPECT_EQ(shot(cx, cy), a1);

    ASSERT_EQ(run("frames 8\ntap2 " + at(806, 521) + "\nframes 20\nscreenshot shot.png\nquit\n"), 0)
        << std::ifstream(dir_ / "log.txt").rdbuf();
    const auto [a3, c3] = stored();
    EXPECT_EQ(a3, a1);
    EXPECT_EQ(c3, white);
    EXPECT_EQ(shot(cx, cy), white);
    EXPECT_EQ(shot(ax, ay), a1);
}
