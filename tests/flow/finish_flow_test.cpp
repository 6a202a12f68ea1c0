// The finish through the app binary offscreen on sketch 2: a script fills every region with the
// paint bucket and the log says the sketch is finished exactly once, the confetti shows over the
// paper, the thumbnail carries the star; a new run that colours on says nothing; a clear from
// the detail view takes the star off, and filling again celebrates again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/AppFolders.h"
#include "codecs/Png.h"
#include "render/Texture.h"
#include "store/FinishMarks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1613, kH = 1042;

// A point of each 4-connected white area of the region map that is the middle of a 5 x 5 square
// of its own, in the area's reading order: every region a finger can fill.
std::vector<std::pair<int, int>> fillPoints(const cb::Texture& map) {
    std::vector<int> label(size_t(kW) * kH, 0);
    auto white = [&](int x, int y) { return map.getPixel32(x, y) == cb::Rgba8{255, 255, 255, 255}; };
    std::vector<std::pair<int, int>> out;
    int next = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (label[size_t(y) * kW + x] || !white(x, y)) continue;
            const int id = ++next;
            std::deque<std::pair<int, int>> q{{x, y}};
            std::vector<std::pair<int, int>> pixels;
            label[size_t(y) * kW + x] = id;
            while (!q.empty()) {
                auto [px, py] = q.front();
                q.pop_front();
                pixels.push_back({px, py});
                const int nx[4] = {px, px + 1, px, px - 1}, ny[4] = {py + 1, py, py - 1, py};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= kW || ny[k] >= kH) continue;
                    if (label[size_t(ny[k]) * kW + nx[k]] || !white(nx[k], ny[k])) continue;
                    label[size_t(ny[k]) * kW + nx[k]] = id;
                    q.push_back({nx[k], ny[k]});
                }
            }
            for (auto [px, py] : pixels) {
                bool ok = true;
                for (int dy = -2; dy <= 2 && ok; ++dy)
                    for (int dx = -2; dx <= 2 && ok; ++dx) {
                        const int xx = px + dx, yy = py + dy;
                        ok = xx >= 0 && yy >= 0 && xx < kW && yy < kH && label[size_t(yy) * kW + xx] == id;
                    }
                if (ok) {
                    out.push_back({px, py});
                    break;
                }
            }
        }
    return out;
}

std::string at(int px, int py) { return "@Paper+" + std::to_string(px - 806) + "," + std::to_string(py - 521); }

class FinishFlow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cbfinish.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        cb::Texture map(0, 0);
        std::ifstream in(std::string(CB_TEST_ASSET_DIR) + "/sketch/0002/a.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(map.loadPng(bytes));
        points_ = fillPoints(map);
        ASSERT_GT(points_.size(), 5u);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        const std::string cmd =
            "cd '" + dir_.string() +
            "' && '" CB_TEST_BINARY "' " CB_TEST_FOLDER_ARGS
            " --offscreen --ads off --size 1920x1080 --lang en --sketch 2 --assets '" CB_TEST_ASSET_DIR
            "' --script script.txt > log.txt 2>&1";
        return std::system(cmd.c_str());
    }
    std::string log() const {
        std::ifstream in(dir_ / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int finishes() const {
        const std::string text = log();
        int n = 0;
        for (size_t at = text.find("sketch 2 is finished"); at != std::string::npos;
             at = text.find("sketch 2 is finished", at + 1))
            ++n;
        return n;
    }
    // Taps every region with the paint bucket, each in the colour chosen.
    std::string fillEverything() const {
        std::string s = "frames 8\ntap @MenuTools\nframes 2\ntap @Tool4\nframes 2\n";
        for (auto [x, y] : points_) s += "tap " + at(x, y) + "\nframes 1\n";
        return s;
    }
    // The screenshot's pixel at screen (x, y), y from the top.
    static cb::Rgba8 pixel(const cb::png::Image& img, int x, int y) {
        const size_t i = (size_t(y) * img.width + size_t(x)) * 4;
        return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    }
    cb::png::Image shot(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        cb::png::Image img;
        EXPECT_TRUE(cb::png::decode(bytes, img)) << name;
        return img;
    }
    // Pixels of the star's gold about its middle, near the top right corner of sketch 2's card
    // (clear of the card's rim).
    static int gold(const cb::png::Image& img) {
        int n = 0;
        for (int y = 169; y < 199; ++y)
            for (int x = 1159; x < 1189; ++x) {
                const cb::Rgba8 p = pixel(img, x, y);
                n += p.r > 230 && p.g > 170 && p.g < 215 && p.b < 110;
            }
        return n;
    }

    fs::path dir_;
    std::vector<std::pair<int, int>> points_;
};

TEST_F(FinishFlow, FillingEveryRegionCelebratesOnceAndTheThumbnailKeepsTheStarUntilAClear) {
    // Fill everything, watch the confetti, go home (the selection screen, page 1: sketch 4 is
    // the first slot of its second row).
    ASSERT_EQ(run(fillEverything() + "frames 20\nscreenshot confetti.png\nframes 150\ntap @PlayHome\nframes 90\n" +
                  "tap @DetailHome\nframes 60\nscreenshot select.png\nquit\n"),
              0)
        << log();
    EXPECT_EQ(finishes(), 1) << log();
    {
        std::ifstream marks(dir_ / "SaveData" / FinishMarks::kFileName);
        std::string text((std::istreambuf_iterator<char>(marks)), {});
        EXPECT_EQ(text, "2\n");
    }
    // Confetti: many pixels of the pieces' bright colours over the paper's area.
    const cb::png::Image confetti = shot("confetti.png");
    int bright = 0;
    for (int y = 20; y < 1060; y += 2)
        for (int x = 294; x < 1907; x += 2) {
            const cb::Rgba8 p = pixel(confetti, x, y);
            bright += p.r > 240 && p.g < 120 && p.b < 120;  // the red pieces
        }
    EXPECT_GT(bright, 40) << "red confetti over the paper";
    const int starAfterFinish = gold(shot("select.png"));

    // A new run: colouring on after the finish says nothing; going home keeps the star.
    ASSERT_EQ(
        run("frames 8\ntap @MenuTools\nframes 2\ntap @Tool4\nframes 2\ntap " + at(points_[0].first, points_[0].second) +
            "\nframes 2\ntap @PlayHome\nframes 90\ntap @DetailHome\nframes 60\nscreenshot select.png\nquit\n"),
        0)
        << log();
    EXPECT_EQ(finishes(), 0) << log();
    EXPECT_GT(gold(shot("select.png")), 150) << "the star on sketch 2's thumbnail";
    EXPECT_GT(starAfterFinish, 150);

    // Clear it from the detail view (the home button reopened it), then fill again: a new finish.
    ASSERT_EQ(run("frames 8\ntap @PlayHome\nframes 90\ntap @DetailBin\nframes 30\ntap @ClearConfirm\nframes 30\n"
                  "tap @DetailHome\nframes 60\nscreenshot cleared.png\nquit\n"),
              0)
        << log();
    EXPECT_LT(gold(shot("cleared.png")), 20) << "the cleared sketch has no star";
    ASSERT_EQ(run(fillEverything() + "frames 20\nquit\n"), 0) << log();
    EXPECT_EQ(finishes(), 1) << log();
}

}  // namespace
