// The app binary offscreen on the selection screen's page of the person's own pictures: page 3
// shows two imports and the add card after them; the add card with the chooser cancelled changes
// nothing, with no chooser it says how else to add a picture, with a picked file it imports and
// opens it, and home shows its detail view on its page; removing a picture asks first, takes its
// files and lays the page again, and a restart finds the same page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "codecs/Png.h"
#include "store/HistoryCtr.h"
#include "support/ImportFixtures.h"
#include "platform/EngineTestSupport.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1613, kH = 1042;

class OwnPicturesFlow : public ::testing::Test {
protected:
    int run(const std::string& script, const std::string& args = "") {
        std::ofstream(dir_ / "script.txt") << script;
        last_ = enginetest::runColorbook(tmp_,
                                         "--offscreen --size 1920x1080 --lang en --ads off --assets '" CB_TEST_ASSET_DIR
                                         "' --script script.txt " +
                                             args);
        return last_.status;
    }
    std::string log() const { return last_.out + last_.err; }
    // The object of that name in a dump (null when it is not there).
    nlohmann::json object(const std::string& dump, const std::string& name) {
        for (auto& o : nlohmann::json::parse(std::ifstream(dir_ / dump)))
            if (o.value("name", "") == name) return o;
        return nullptr;
    }
    bool shown(const std::string& dump, const std::string& name) {
        return object(dump, name).value("activeInHierarchy", false);
    }
    std::string folder() { return (dir_ / "SaveData").string() + "/"; }
    std::vector<int> numbers() {
        std::vector<int> out;
        for (const auto& e : ImportedSketches::List(folder())) out.push_back(e.nNumber);
        return out;
    }
    // The pixel at the middle of a named object's lower right quarter in a screenshot.
    uint32_t pixelIn(const std::string& shot, const std::string& dump, const std::string& name) {
        std::ifstream in(dir_ / shot, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        cb::png::Image img;
        EXPECT_TRUE(cb::png::decode(bytes, img)) << shot;
        const auto r = object(dump, name)["rect"];
        const int x = r[0].get<int>() + r[2].get<int>() * 3 / 4, y = r[1].get<int>() + r[3].get<int>() * 3 / 4;
        const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    cbtest::TempDir tmp_{"cbownpages"};
    const fs::path dir_ = tmp_.path();
    enginetest::RunResult last_;
};

constexpr const char* kToPage3 =
    "frames 30\ntap @StartButton\nwait-ms 1500\ntap @PageNext\nframes 20\ntap @PageNext\nwait-ms 1000\n";

}  // namespace

TEST_F(OwnPicturesFlow, PageThreeAddsOpensAndRemovesPicturesOfOnesOwn) {
    fs::create_directories(dir_ / "SaveData");
    // Two imports: the first coloured red all over, the second never coloured.
    ASSERT_EQ(ImportJob::ImportPicture(folder(), "red", importfix::drawing()), 1);
    ASSERT_EQ(ImportJob::ImportPicture(folder(), "plain", importfix::drawing()), 2);
    std::vector<uint8_t> red(size_t(kW) * kH * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 220, red[i + 1] = 30, red[i + 2] = 40, red[i + 3] = 255;
    ImportedSketches::WriteColouring(folder(), 1, cb::png::encode(red.data(), kW, kH, kW * 4));
    const auto photo = importfix::jpeg(importfix::photograph(importfix::drawing(2, 0, 20, 235)), 60);
    std::ofstream(dir_ / "cat.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));

    const std::string script = std::string(kToPage3) +
                               "dump page3.json\nscreenshot page3.png\n"
                               // cancelled: nothing changes
                               "pick cancel\ntap @AddPicture\nframes 10\ndump cancelled.json\n"
                               // no answer left: the chooser cannot ask, the balloon says how else
                               "tap @AddPicture\nframes 5\ndump nochooser.json\nwait-ms 2500\n"
                               // a picture: imported, opened, and home shows its detail view
                               "pick cat.jpg\ntap @AddPicture\nwait-ms 1500\ndump opened.json\n"
                               "tap @PlayHome\nwait-ms 800\ndump home.json\n"
                               // the red one removed, after the question
                               "tap @DetailHome\nwait-ms 500\ntap @Slot0\nwait-ms 600\ntap @DetailRemove\nwait-ms 600\n"
                               "dump asked.json\ntap @RemoveCancel\nframes 5\ndump kept.json\n"
                               "tap @DetailRemove\nwait-ms 600\ntap @RemoveConfirm\nwait-ms 800\n"
                               "dump removed.json\nscreenshot removed.png\nquit\n";
    ASSERT_EQ(run(script), 0) << log();

    // Page 3: the two and the add card in the third place, no locks.
    EXPECT_EQ(object("page3.json", "PageText").value("text", ""), "3 / 3");
    EXPECT_TRUE(shown("page3.json", "Slot0") && shown("page3.json", "Slot1"));
    EXPECT_FALSE(shown("page3.json", "Slot2"));
    EXPECT_FALSE(shown("page3.json", "Lock0") || shown("page3.json", "Lock1"));
    EXPECT_TRUE(shown("page3.json", "AddPicture"));
    EXPECT_EQ(object("page3.json", "AddPicture")["rect"], object("page3.json", "Slot2")["rect"]);
    EXPECT_EQ(pixelIn("page3.png", "page3.json", "Thumb0"), 0xDC1E28u) << "the red colouring";
    EXPECT_EQ(pixelIn("page3.png", "page3.json", "Thumb1"), 0xFFFFFFu) << "white paper";

    // Cancelled: still the grid of page 3, nothing imported, nothing said.
    EXPECT_TRUE(shown("cancelled.json", "AddPicture"));
    EXPECT_FALSE(shown("cancelled.json", "Balloon"));
    // No chooser to ask.
    ASSERT_TRUE(shown("nochooser.json", "Balloon"));
    EXPECT_EQ(object("nochooser.json", "BalloonText").value("text", ""),
              "Drop a PNG or JPEG picture on the window to add it.");

    // Picked: the third picture, opened on the play screen; home shows its detail view on page 3.
    EXPECT_TRUE(shown("opened.json", "PlayScreen")) << log();
    const auto list = ImportedSketches::List(folder());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].record.strName, "cat") << "imported from the picked file";
    EXPECT_TRUE(shown("home.json", "SelectSketch"));
    EXPECT_TRUE(shown("home.json", "DetailRemove"));
    EXPECT_FALSE(shown("home.json", "DetailInfo"));
    EXPECT_NE(object("home.json", "DetailLine").value("sprite", "").find("Picture003b"), std::string::npos);

    // The question; "no" keeps the picture.
    EXPECT_TRUE(shown("asked.json", "SelectRemoveBox"));
    EXPECT_FALSE(shown("kept.json", "SelectRemoveBox"));
    EXPECT_TRUE(shown("kept.json", "DetailRemove"));
    // "Yes": the red one's files are gone and page 3 is laid again: the plain one, the cat, the card.
    for (const std::string& f :
         {ImportedSketches::MapFileName(1), ImportedSketches::LineFileName(1), ImportedSketches::RecordFileName(1),
          ImportedSketches::ColouringFileName(1), HistoryCtr::HistoryFileName(12)})
        EXPECT_FALSE(fs::exists(dir_ / "SaveData" / f)) << f;
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(shown("removed.json", "SelectRoot"));
    EXPECT_EQ(object("removed.json", "PageText").value("text", ""), "3 / 3");
    EXPECT_NE(object("removed.json", "Line0").value("sprite", "").find("Picture002b"), std::string::npos);
    EXPECT_NE(object("removed.json", "Line1").value("sprite", "").find("Picture003b"), std::string::npos);
    EXPECT_EQ(object("removed.json", "AddPicture")["rect"], object("page3.json", "Slot2")["rect"]);
    EXPECT_EQ(pixelIn("removed.png", "removed.json", "Thumb0"), 0xFFFFFFu);

    // Restarted: the same page.
    ASSERT_EQ(run(std::string(kToPage3) + "dump restart.json\nquit\n"), 0) << log();
    EXPECT_EQ(object("restart.json", "PageText").value("text", ""), "3 / 3");
    EXPECT_NE(object("restart.json", "Line0").value("sprite", "").find("Picture002b"), std::string::npos);
    EXPECT_NE(object("restart.json", "Line1").value("sprite", "").find("Picture003b"), std::string::npos);
    EXPECT_TRUE(shown("restart.json", "AddPicture"));
    EXPECT_EQ(object("restart.json", "AddPicture")["rect"], object("page3.json", "Slot2")["rect"]);
}

// Numbers freed by removals are not places: of pictures 7 to 13, left after 1 to 6 went, picture 7
// is the first on page 3 (its number alone would put it on page 4), and opening it straight away
// (--sketch 19) goes home to that page.
TEST_F(OwnPicturesFlow, APictureIsFoundByItsPlaceInTheListNotItsNumber) {
    fs::create_directories(dir_ / "SaveData");
    for (int k = 1; k <= 13; ++k) ASSERT_EQ(ImportJob::ImportPicture(folder(), "p", importfix::drawing()), k);
    for (int k = 1; k <= 6; ++k) ASSERT_TRUE(ImportedSketches::Remove(folder(), k));
    ASSERT_EQ(run("frames 10\ntap @PlayHome\nwait-ms 800\ndump home.json\ntap @DetailHome\nwait-ms 800\n"
                  "dump grid.json\nquit\n",
                  "--sketch 19"),
              0)
        << log();
    EXPECT_TRUE(shown("home.json", "DetailRemove"));
    EXPECT_NE(object("home.json", "DetailLine").value("sprite", "").find("Picture007b"), std::string::npos);
    EXPECT_TRUE(shown("grid.json", "SelectRoot"));
    EXPECT_EQ(object("grid.json", "PageText").value("text", ""), "3 / 4");
    EXPECT_NE(object("grid.json", "Line0").value("sprite", "").find("Picture007b"), std::string::npos);
    EXPECT_NE(object("grid.json", "Line5").value("sprite", "").find("Picture012b"), std::string::npos);
}
