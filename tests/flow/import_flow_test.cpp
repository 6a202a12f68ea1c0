// The app binary offscreen with a picture of the person's own: a badly photographed drawing is
// imported with --import, a cell is filled with the paint bucket, and after a restart
// (--sketch 13) the colouring is back, within its lines, its detail view exports it to the
// gallery folder like the twelve's, and undo takes the fill away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/ImportedSketches.h"
#include "codecs/Json.h"
#include "codecs/Png.h"
#include "support/ImportFixtures.h"
#include "platform/EngineTestSupport.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1613, kH = 1042;

class ImportFlow : public ::testing::Test {
protected:
    int run(const std::string& args, const std::string& script) {
        std::ofstream(dir_ / "script.txt") << script;
        last_ = enginetest::runColorbook(tmp_, "--offscreen --size 1920x1080 --lang en --assets '" CB_TEST_ASSET_DIR
                                               "' --script script.txt " +
                                                   args);
        return last_.status;
    }
    std::string log() const { return last_.out + last_.err; }
    cb::png::Image png(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        cb::png::Image img;
        EXPECT_TRUE(cb::png::decode(bytes, img)) << p;
        return img;
    }
    cbtest::TempDir tmp_{"cbimport"};
    const fs::path dir_ = tmp_.path();
    enginetest::RunResult last_;
};

// Paper pixel (x, y from the top) on the 1920 x 1080 screen: column 294 + x, row 19 + y.
uint32_t screenAt(const cb::png::Image& shot, int x, int y) {
    const size_t i = (size_t(19 + y) * 1920 + size_t(294 + x)) * 4;
    return uint32_t(shot.rgba[i]) << 16 | uint32_t(shot.rgba[i + 1]) << 8 | shot.rgba[i + 2];
}

}  // namespace

TEST_F(ImportFlow, ImportColourRestartAndTheColouringIsBack) {
    const auto photo = importfix::jpeg(importfix::photograph(importfix::drawing(2, 0, 20, 235)), 60);
    std::ofstream(dir_ / "page.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
    // The lower right cell is x 812..1507, y 524..956 from the top; its middle is paper
    // (1160, 740), which the script addresses from the paper's centre with y up.
    const std::string fill =
        "frames 8\ntap @MenuTools\nframes 2\ntap @Tool4\nframes 2\n"
        "tap @Paper+354,-220\nframes 4\nquit\n";
    ASSERT_EQ(run("--import page.jpg", fill), 0) << log();
    EXPECT_NE(log().find("imported \"page\" as picture 1 (6 regions)"), std::string::npos) << log();
    const fs::path data = dir_ / "SaveData";
    for (const std::string& f : {ImportedSketches::MapFileName(1), ImportedSketches::LineFileName(1),
                                 ImportedSketches::RecordFileName(1), ImportedSketches::ColouringFileName(1)})
        EXPECT_TRUE(fs::exists(data / f)) << f;
    const auto list = ImportedSketches::List(data.string() + "/");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].record.strName, "page");

    // The stored colouring: the whole cell, and nothing in the other cells.
    const cb::png::Image colouring = png(data / ImportedSketches::ColouringFileName(1));
    ASSERT_EQ(colouring.width, kW);
    auto paperAt = [&](int x, int y) {
        const uint8_t* p = &colouring.rgba[(size_t(y) * kW + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const uint32_t colour = paperAt(1160, 740);
    EXPECT_NE(colour, 0xFFFFFFu);
    for (int y = 530; y < 950; y += 7)
        for (int x = 818; x < 1500; x += 7) ASSERT_EQ(paperAt(x, y), colour) << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{400, 740}, {1160, 300}, {450, 300}, {50, 50}})
        EXPECT_EQ(paperAt(x, y), 0xFFFFFFu) << x << "," << y;

    // Restarted on the picture: the colouring shows; undo takes the fill away again.
    // Home to the detail view and saved to the gallery first: the export is the paper, the line art
    // over the colouring, opaque, named as the twelve's are.
    ASSERT_EQ(run("--sketch 13",
                  "frames 10\nscreenshot back.png\ntap @PlayHome\nframes 40\ntap @DetailSave\n"
                  "frames 4\ndump saved.json\ntap @DetailPlay\nframes 40\n"
                  "tap @PlayUndo\nframes 4\nscreenshot undone.png\nquit\n"),
              0)
        << log();
    const cb::png::Image back = png(dir_ / "back.png");
    EXPECT_EQ(screenAt(back, 1160, 740), colour);
    EXPECT_EQ(screenAt(back, 400, 740), 0xFFFFFFu);
    std::vector<fs::path> exports;
    for (const auto& e : fs::directory_iterator(dir_ / "SaveSketch")) exports.push_back(e.path());
    ASSERT_EQ(exports.size(), 1u) << log();
    const std::string name = exports[0].filename().string();
    EXPECT_TRUE(name.starts_with("MySketch_") && name.ends_with(".png")) << name;
    const cb::png::Image out = png(exports[0]);
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(out.height, kH);
    auto outAt = [&](int x, int y) { return &out.rgba[(size_t(y) * kW + x) * 4]; };
    const uint8_t* filled = outAt(1160, 740);
    EXPECT_EQ(uint32_t(filled[0]) << 16 | uint32_t(filled[1]) << 8 | filled[2], colour);
    EXPECT_LT(int(outAt(808, 700)[2]), 0x80) << "the cross's arm is drawn dark";
    EXPECT_EQ(outAt(400, 740)[0], 0xFF);
    for (size_t i = 3; i < out.rgba.size(); i += 4) ASSERT_EQ(out.rgba[i], 0xFF) << "opaque at " << i / 4;
    std::ifstream saved(dir_ / "saved.json");
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(saved)), {})
                  .find("Saved in the folder " + (dir_ / "SaveSketch").string()),
              std::string::npos);
    // Back on the play screen from the detail view, undo takes the fill away again.
    const cb::png::Image undone = png(dir_ / "undone.png");
    EXPECT_EQ(screenAt(undone, 1160, 740), 0xFFFFFFu) << "undo takes the fill away";

    // Refusals change nothing: a file that is not a picture, and a number without a picture.
    std::ofstream(dir_ / "notes.jpg") << "shopping list";
    EXPECT_EQ(run("--import notes.jpg", "quit\n"), 2);
    EXPECT_NE(log().find("not a picture"), std::string::npos) << log();
    EXPECT_EQ(ImportedSketches::List(data.string() + "/").size(), 1u);
    EXPECT_EQ(run("--sketch 14", "quit\n"), 2);
}

TEST_F(ImportFlow, APictureDroppedOnTheWindowOpensAndARefusedOneSaysWhy) {
    // Twice the paper's size, so that its import (tens of ms of steps, about 10 ms of them a
    // frame) is still running two frames after it began.
    const auto photo = importfix::jpeg(importfix::photograph(importfix::drawing(2, 0, 20, 235)), 60);
    std::ofstream(dir_ / "cat.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
    std::ofstream(dir_ / "notes.jpg") << "shopping list";
    // Dropped on the title, then a bad file on the play screen, then the picture again from the
    // detail view after going home: two imports, each opened. The first is looked at while it runs.
    const std::string script =
        "frames 10\ndrop cat.jpg\nframes 2\nscreenshot working.png\ndump working.json\n"
        "frames 90\nscreenshot open.png\n"
        "drop notes.jpg\nframes 4\ndump refused.json\n"
        "tap @PlayHome\nframes 20\ndrop cat.jpg\nframes 90\nscreenshot again.png\nquit\n";
    // No adverts: the one a return home asks for arrives after a wall-clock delay, and on a slow
    // build it would cover the picture looked at here.
    ASSERT_EQ(run("--ads off", script), 0) << log();
    const fs::path data = dir_ / "SaveData";
    ASSERT_EQ(ImportedSketches::List(data.string() + "/").size(), 2u);
    // Each was opened on the play screen (which stores its colouring when it closes).
    EXPECT_TRUE(fs::exists(data / ImportedSketches::ColouringFileName(1)));
    EXPECT_TRUE(fs::exists(data / ImportedSketches::ColouringFileName(2)));
    // The line art shows on the paper: the cross's vertical arm at paper x 806..811.
    for (const char* shot : {"open.png", "again.png"}) {
        const cb::png::Image img = png(dir_ / shot);
        ASSERT_EQ(img.width, 1920);
        EXPECT_LT(screenAt(img, 808, 700) & 0xFF, 0x80u) << shot;
        EXPECT_EQ(screenAt(img, 1160, 740), 0xFFFFFFu) << shot;
    }
    // While it ran, the bar was part way over the title, which was still drawn beneath it.
    std::ifstream working(dir_ / "working.json");
    const cb::Json during = cb::Json::parse(working);
    auto find = [](const cb::Json& all, const std::string& name) {
        for (const auto& o : all)
            if (o["name"] == name) return o;
        return cb::Json();
    };
    ASSERT_TRUE(find(during, "ImportProgress")["activeInHierarchy"].get<bool>());
    EXPECT_TRUE(find(during, "Title")["activeInHierarchy"].get<bool>());
    const float fill = find(during, "ImportProgressFill")["fill"].get<float>();
    EXPECT_GT(fill, 0.0f);
    EXPECT_LT(fill, 1.0f);
    // How far the bar got depends on how many steps fitted in the frames' time, so the pixels
    // looked at are the middle of its filled part and the middle of the rest (the fill spans
    // screen x 520..1400).
    const cb::png::Image shot = png(dir_ / "working.png");
    const int filledX = 520 + std::max(1, int(fill * 880.0f / 2.0f));
    const int emptyX = 520 + int((fill + (1.0f - fill) / 2.0f) * 880.0f);
    const uint8_t* barLeft = &shot.rgba[(size_t(1080 / 2 + 60) * 1920 + size_t(filledX)) * 4];
    const uint8_t* barRight = &shot.rgba[(size_t(1080 / 2 + 60) * 1920 + size_t(emptyX)) * 4];
    EXPECT_NE(std::vector<uint8_t>(barLeft, barLeft + 3), std::vector<uint8_t>(barRight, barRight + 3))
        << "the bar is filled on the left, not on the right";
    std::ifstream dump(dir_ / "refused.json");
    const std::string scene((std::istreambuf_iterator<char>(dump)), {});
    EXPECT_NE(scene.find("This file is not a picture (PNG or JPEG)."), std::string::npos);
    EXPECT_NE(log().find("cannot import notes.jpg"), std::string::npos) << log();
}
