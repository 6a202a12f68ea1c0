// The gallery export: composition, file name, the desktop and Android folders, the media-scanner
// broadcast, and failures that show a short message and change nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "os/Log.h"
#include "services/PictureOutlet.h"
#include "codecs/Png.h"
#include "services/sim/SimAndroidBridge.h"
#include "screens/AppTestSupport.h"
#include "screens/GalleryExport.h"
#include "support/WithoutRoot.h"
#include "core/ScreenText.h"

namespace {

namespace fs = std::filesystem;
const cb::DateTime kWhen{2025, 2, 1, 9, 5, 3, 250};

TEST(GalleryExportRules, LineArtIsBlendedOverTheColouringAndThePictureIsOpaque) {
    cb::Texture colouring(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    colouring.fill32({10, 200, 30, 255});
    colouring.setPixel32(8, 7, {0, 0, 255, 0});  // a see-through colouring pixel shows white paper
    cb::Texture line(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    line.fill32({0, 0, 0, 0});
    line.setPixel32(5, 7, {40, 50, 60, 26});   // the soft edge of a line, alpha 0.1
    line.setPixel32(4, 7, {40, 50, 60, 128});  // half opaque
    line.setPixel32(6, 7, {0, 0, 0, 255});     // solid line
    line.setPixel32(7, 7, {90, 90, 90, 0});    // colour but alpha 0
    cb::TexturePtr out = GalleryExport::ComposeSketch(colouring, line);
    ASSERT_EQ(out->width(), G_Def::SIZE::PAPER_WIDTH);
    struct Case {
        int x;
        cb::Rgba8 want;
    } cases[] = {{5, {13, 185, 33, 255}},
                 {4, {25, 125, 45, 255}},
                 {6, {0, 0, 0, 255}},
                 {7, {10, 200, 30, 255}},
                 {8, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        const cb::Rgba8 got = out->getPixel32(c.x, 7);
        EXPECT_TRUE(got == c.want) << "column " << c.x << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                   << "," << int(got.a);
    }
    EXPECT_TRUE(out->getPixel32(1612, 1041) == (cb::Rgba8{10, 200, 30, 255}));
}

TEST(GalleryExportRules, FileNameIsTheLocalDateAndTime) {
    EXPECT_EQ(GalleryExport::FileName(kWhen), "MySketch_2025-02-01 09_05_03.png");
    EXPECT_EQ(GalleryExport::FileName({2024, 12, 31, 23, 59, 59, 999}), "MySketch_2024-12-31 23_59_59.png");
}

class Export : public apptest::AppFixture {
protected:
    void openDetail(int slot) {
        startToGrid();
        tap("Slot" + std::to_string(slot));
        ASSERT_TRUE(isActive("DetailSave"));
    }
    std::vector<fs::path> files(const fs::path& dir) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
        return out;
    }
};

TEST_F(Export, DesktopCreatesSaveSketchAndWritesLineArtOverTheColouring) {
    cb::DateTime::setNowForTest(kWhen);
    ASSERT_FALSE(fs::exists(work() / "SaveSketch"));
    openDetail(0);
    tap("DetailSave");
    const fs::path file = work() / "SaveSketch" / "MySketch_2025-02-01 09_05_03.png";
    ASSERT_TRUE(fs::exists(file));
    // On the desktop the message names the whole folder the picture went to.
    const std::string shown = (work() / "SaveSketch").lexically_normal().string();
    EXPECT_EQ(balloonText(), "Saved in the folder " + shown + " as\nMySketch_2025-02-01 09_05_03.png");
    EXPECT_EQ(files(work() / "SaveSketch").size(), 1u) << "a temporary file was left behind";

    // Never coloured: white paper under the line art.
    cb::Texture got(1, 1);
    ASSERT_TRUE(got.loadPng(apptest::readFile(file)));
    auto line = cb::Resources::loadTexture("sketch/0001/b");
    // The picture looks like the screen: the line blended over the paper, nothing see-through (a
    // gallery's dark background would show as a ring round every line).
    int lines = 0, white = 0, seeThrough = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            cb::Rgba8 l = line->getPixel32(x, y), g = got.getPixel32(x, y);
            seeThrough += g.a != 255;
            if (x % 3 || y % 3) continue;
            if (l.a != 0) {
                ++lines;
                const int want = (l.r * l.a + 255 * (255 - l.a) + 127) / 255;
                ASSERT_EQ(int(g.r), want) << x << "," << y;
            } else {
                ++white;
                ASSERT_TRUE(g.r == 255 && g.g == 255 && g.b == 255) << x << "," << y;
            }
        }
    EXPECT_EQ(seeThrough, 0) << "partly transparent pixels in the exported picture";
    EXPECT_GT(lines, 100);
    EXPECT_GT(white, 100000);
    // The export changes nothing else.
    EXPECT_FALSE(G_Data::Instance().arrSketch[0].txbyte);
    EXPECT_FALSE(fs::exists(saveFile(0)));

    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    tap("DetailSave");
    EXPECT_EQ(balloonText(), shown + " 폴더에 저장했어요:\nMySketch_2025-02-01 09_05_03 (2).png");
}

// The desktop's own export folder (the pictures folder's Colorbook/, chosen by main) is made with
// its missing parents at the first export, and the message names it.
TEST_F(Export, TheChosenFolderIsMadeAndNamed) {
    cb::DateTime::setNowForTest(kWhen);
    const fs::path folder = work() / "Pictures" / "Colorbook";
    cb::Application::setExportFolder(folder.string());
    openDetail(2);
    tap("DetailSave");
    EXPECT_TRUE(fs::exists(folder / "MySketch_2025-02-01 09_05_03.png"));
    EXPECT_FALSE(fs::exists(work() / "SaveSketch"));
    EXPECT_EQ(balloonText(), "Saved in the folder " + folder.string() + " as\nMySketch_2025-02-01 09_05_03.png");
}

// An export whose name is taken gets the first free one beside it; nothing is replaced, and the
// message names the file written.
TEST_F(Export, ExportsInOneSecondEachKeepAFileOfTheirOwn) {
    cb::DateTime::setNowForTest(kWhen);
    const fs::path folder = work() / "SaveSketch";
    fs::create_directories(folder / "MySketch_2025-02-01 09_05_03 (3).png");  // a folder takes a name too
    openDetail(1);
    const char* expected[] = {"MySketch_2025-02-01 09_05_03.png", "MySketch_2025-02-01 09_05_03 (2).png",
                              "MySketch_2025-02-01 09_05_03 (4).png"};
    std::vector<std::vector<uint8_t>> written;
    for (const char* name : expected) {
        SCOPED_TRACE(name);
        cb::DateTime::setNowForTest(cb::DateTime{2025, 2, 1, 9, 5, 3, int(written.size()) * 300});
        tap("DetailSave");
        ASSERT_TRUE(fs::is_regular_file(folder / name));
        EXPECT_NE(balloonText().find(name), std::string::npos) << balloonText();
        written.push_back(apptest::readFile(folder / name));
    }
    EXPECT_EQ(apptest::readFile(folder / expected[0]), written[0]) << "the first export was replaced";
    EXPECT_EQ(files(folder).size(), 4u) << "a temporary file was left behind";
}

// A link planted where the export writes its temporary file is never written through: the
// temporary file is created exclusively, without following links, and its target stays as it was.
TEST_F(Export, APlantedLinkIsNeverWrittenThrough) {
    cb::DateTime::setNowForTest(kWhen);
    const fs::path folder = work() / "SaveSketch";
    const std::string picture = (folder / "MySketch_2025-02-01 09_05_03.png").string();
    const fs::path target = work() / "precious.txt";
    struct Row {
        const char* what;
        std::vector<std::string> links;  // names planted as links to the target
        bool exported;
    };
    std::vector<std::string> everyTemp;
    for (int n = 1; n <= 4096; ++n)
        everyTemp.push_back(picture + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n));
    const Row rows[] = {
        {"at the name earlier builds used", {picture + ".part"}, true},
        {"at every temporary name this process may take", everyTemp, false},
        {"at the picture's own name: it takes the next name", {picture}, true},
    };
    openDetail(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        std::ofstream(target) << "keep me";
        for (const auto& name : row.links) fs::create_symlink(target, name);
        balloon().SetMsg("");
        tap("DetailSave");
        EXPECT_EQ(apptest::readFile(target), std::vector<uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
        if (row.exported) {
            const std::string written =
                row.links.back() == picture ? (folder / "MySketch_2025-02-01 09_05_03 (2).png").string() : picture;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written))) << "the picture is not a file of its own";
        } else {
            EXPECT_EQ(balloonText(), ScreenText::ExportFailed());
        }
    }
}

// What killed exports left (their temporary files) goes at the next start; nothing else does.
TEST_F(Export, LeftoversOfKilledExportsGoAtStart) {
    const fs::path folder = work() / "SaveSketch";
    fs::create_directory(folder);
    const char* leftovers[] = {"MySketch_2025-02-01 09_05_03.png.part", "MySketch_2025-02-01 09_05_03.png.tmp.4242.1"};
    const char* kept[] = {"MySketch_2025-02-01 09_05_03.png", "notes.part", "MySketch_old.png.bak"};
    for (const char* name : leftovers) std::ofstream(folder / name) << "half";
    for (const char* name : kept) std::ofstream(folder / name) << "whole";
    launch();
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST_F(Export, AFailedWriteShowsTheFailureAndNothingElse) {
    // A file where the folder should be: the folder cannot be made. The log says why.
    std::ofstream(work() / "SaveSketch") << "not a folder";
    openDetail(0);
    std::vector<std::string> errors;
    auto old = cb::Log::setSink([&](cb::LogLevel l, const std::string& m) {
        if (l == cb::LogLevel::Error) errors.push_back(m);
    });
    tap("DetailSave");
    cb::Log::setSink(old);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("exporting sketch 1 failed: cannot create the folder"), std::string::npos) << errors[0];
    EXPECT_EQ(balloonText(), ScreenText::ExportFailed());
    EXPECT_TRUE(isActive("SelectSketch"));
    EXPECT_FALSE(G_Data::Instance().arrSketch[0].txbyte);

    // A folder that cannot be written into: no picture, no partial file, no success message.
    // Root writes anywhere, so the export runs in a child that has given up root.
    const fs::path folder = work() / "SaveSketch";
    fs::remove(folder);
    fs::create_directory(folder);
    ::chmod(work().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    balloon().SetMsg("");
    const int code = cbtest::runWithoutRoot([&] {
        if (::access(folder.c_str(), W_OK) == 0) return 1;  // still allowed to write there
        tap("DetailSave");
        if (balloonText() != ScreenText::ExportFailed()) return 2;
        if (!files(folder).empty()) return 3;
        return isActive("SelectSketch") ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "1: the folder is writable, 2: no failure message, 3: a file was written, "
                          "4: the detail view closed, "
                       << cbtest::kRootKept << ": root kept";
    EXPECT_TRUE(files(folder).empty());
}

class AndroidExport : public Export {
protected:
    void SetUp() override {
        Export::SetUp();
        cb::Application::setPlatform(cb::RuntimePlatform::Android);
        dataPath = work() / "storage/emulated/0/Android/data/app.colorbook/files";
        fs::create_directories(dataPath);
        cb::Application::setPersistentDataPath(dataPath.string());
        bridge = std::make_shared<cb::SimAndroidBridge>();
        cb::AndroidBridge::setInstance(bridge);
    }
    fs::path dataPath;
    std::shared_ptr<cb::SimAndroidBridge> bridge;
};

TEST_F(AndroidExport, WritesIntoDcimAndAsksTheMediaScanner) {
    cb::DateTime::setNowForTest(kWhen);
    EXPECT_EQ(GalleryExport::FolderPath(), (work() / "storage/emulated/0/").string() + "/DCIM/Colorbook/");
    openDetail(2);
    tap("DetailSave");
    const std::string path =
        (work() / "storage/emulated/0/").string() + "/DCIM/Colorbook/MySketch_2025-02-01 09_05_03.png";
    EXPECT_TRUE(fs::exists(path));
    ASSERT_EQ(bridge->broadcasts.size(), 1u);
    EXPECT_EQ(bridge->broadcasts[0].action, "android.intent.action.MEDIA_SCANNER_SCAN_FILE");
    EXPECT_EQ(bridge->broadcasts[0].data.text, "file://" + path);
    EXPECT_EQ(balloonText(), ScreenText::ExportDone());
    // The folder made by the first export is reused.
    cb::DateTime::setNowForTest(kWhen.addMilliseconds(2000));
    tap("DetailSave");
    EXPECT_EQ(bridge->broadcasts.size(), 2u);
    EXPECT_EQ(files(work() / "storage/emulated/0/DCIM/Colorbook").size(), 2u);
}

TEST_F(AndroidExport, NoAndroidInTheDataPathFailsBeforeAnyWrite) {
    cb::Application::setPersistentDataPath((work() / "data/files").string());
    openDetail(0);
    tap("DetailSave");
    EXPECT_TRUE(bridge->broadcasts.empty());
    EXPECT_EQ(balloonText(), ScreenText::ExportFailed());
    EXPECT_FALSE(fs::exists(work() / "DCIM"));
}

TEST_F(AndroidExport, KoreanDeviceGetsKoreanMessages) {
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    openDetail(0);
    tap("DetailSave");
    EXPECT_EQ(balloonText(), "스마트폰 갤러리(앨범)에 저장 완료!");
    bridge->failBroadcasts = true;
    tap("DetailSave");
    EXPECT_EQ(balloonText(), "갤러리에 저장하지 못했어요");
}

}  // namespace

// A browser hands the written picture on (a download, the share sheet); the balloon waits for
// the answer and says what happened, and a refused share is a failure, never "saved".
class RecordingOutlet : public cb::PictureOutlet {
public:
    void offer(const std::string& path, Done done) override {
        offered.push_back(path);
        pending = std::move(done);
    }
    std::vector<std::string> offered;
    Done pending;
};

// Installs an outlet for one test and takes it away again, whatever the test does.
struct OutletFor {
    explicit OutletFor(std::shared_ptr<cb::PictureOutlet> o) { cb::PictureOutlet::setInstance(std::move(o)); }
    ~OutletFor() { cb::PictureOutlet::setInstance(nullptr); }
};

TEST_F(Export, AnOutletGetsTheWrittenPictureAndTheBalloonSaysWhatHappened) {
    struct Case {
        cb::PictureOutlet::Outcome outcome;
        const char* expected;
    };
    const Case cases[] = {{cb::PictureOutlet::Outcome::Downloaded, ScreenText::ExportDownloaded()},
                          {cb::PictureOutlet::Outcome::Shared, ScreenText::ExportShared()},
                          {cb::PictureOutlet::Outcome::Failed, ScreenText::ExportFailed()}};
    auto outlet = std::make_shared<RecordingOutlet>();
    OutletFor installed(outlet);
    cb::DateTime::setNowForTest(kWhen);
    openDetail(0);
    for (const Case& c : cases) {
        balloon().SetMsg("");
        tap("DetailSave");
        ASSERT_EQ(outlet->offered.size(), size_t(&c - cases) + 1);
        const fs::path offered = outlet->offered.back();
        const size_t n = size_t(&c - cases) + 1;
        EXPECT_EQ(offered.filename(), n == 1 ? std::string("MySketch_2025-02-01 09_05_03.png")
                                             : "MySketch_2025-02-01 09_05_03 (" + std::to_string(n) + ").png");
        EXPECT_TRUE(fs::exists(offered)) << "the picture is written before it is offered";
        EXPECT_EQ(balloonText(), "") << "nothing is reported before the browser answers";
        ASSERT_TRUE(outlet->pending);
        outlet->pending(c.outcome, "");
        EXPECT_EQ(balloonText(), c.expected);
    }
}

TEST_F(Export, AFailedWriteOffersNothing) {
    auto outlet = std::make_shared<RecordingOutlet>();
    OutletFor installed(outlet);
    std::ofstream(work() / "SaveSketch") << "not a folder";
    openDetail(0);
    tap("DetailSave");
    EXPECT_TRUE(outlet->offered.empty());
    EXPECT_EQ(balloonText(), ScreenText::ExportFailed());
}
