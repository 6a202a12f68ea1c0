// The selection screen's pages of the person's own pictures: the page arithmetic, page 3's cards
// (thumbnails, no locks, the add card after the last one), the add card asking the picture
// chooser, the detail view's remove button and its question, and the bin on one's own picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ScreenText.h"
#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "paper/PlayMgr.h"
#include "codecs/Png.h"
#include "screens/AppTestSupport.h"
#include "store/HistoryCtr.h"
#include "support/ImportFixtures.h"
#include "support/WithoutRoot.h"

namespace {

namespace fs = std::filesystem;
using Kind = Page_Select_Ctr::SlotContent::Kind;
constexpr int kW = G_Def::SIZE::PAPER_WIDTH, kH = G_Def::SIZE::PAPER_HEIGHT;
constexpr cb::Rgba8 kWhite{255, 255, 255, 255};
constexpr cb::Rgba8 kRed{210, 40, 50, 255}, kBlue{40, 90, 220, 255};

TEST(SelectPages, TheTwelveThenOnesOwnPicturesThenTheAddCard) {
    // Pages: 2 for the twelve, then as many as the pictures and the add card need.
    for (auto [imports, pages] :
         std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {5, 3}, {6, 4}, {11, 4}, {12, 5}, {99, 19}})
        EXPECT_EQ(Page_Select_Ctr::MaxPage(imports), pages) << imports << " pictures";
    struct Case {
        int page, slot, imports;
        Kind kind;
        int index;
    };
    const std::vector<Case> cases = {
        {1, 0, 2, Kind::Sketch, 0}, {1, 5, 2, Kind::Sketch, 5}, {2, 0, 0, Kind::Sketch, 6}, {2, 5, 7, Kind::Sketch, 11},
        {3, 0, 0, Kind::Add, 0},    {3, 1, 0, Kind::None, 0},   {3, 0, 2, Kind::Import, 0}, {3, 1, 2, Kind::Import, 1},
        {3, 2, 2, Kind::Add, 2},    {3, 3, 2, Kind::None, 0},   {3, 5, 6, Kind::Import, 5}, {4, 0, 6, Kind::Add, 6},
        {4, 1, 6, Kind::None, 0},   {4, 0, 7, Kind::Import, 6}, {4, 1, 7, Kind::Add, 7},
    };
    for (const Case& c : cases) {
        const auto got = Page_Select_Ctr::SlotAt(c.page, c.slot, c.imports);
        EXPECT_EQ(got.eKind, c.kind) << "page " << c.page << " slot " << c.slot << " with " << c.imports;
        if (c.kind != Kind::None) {
            EXPECT_EQ(got.nIndex, c.index) << "page " << c.page << " slot " << c.slot;
        }
    }
    // And back: where a picture of one's own lands, as SlotAt lays it.
    for (int position = 0; position < 20; ++position) {
        const int page = Page_Select_Ctr::PageOfImport(position), slot = Page_Select_Ctr::SlotOfImport(position);
        const auto at = Page_Select_Ctr::SlotAt(page, slot, 20);
        EXPECT_EQ(at.eKind, Kind::Import) << position;
        EXPECT_EQ(at.nIndex, position);
    }
}

class SelectOwnPictures : public apptest::AppFixture {
protected:
    std::string folder() { return (work() / "SaveData").string() + "/"; }
    // Imports the test drawing and, unless white, gives it a colouring of one colour all over.
    int addPicture(const std::string& name, std::optional<cb::Rgba8> colour) {
        fs::create_directories(work() / "SaveData");
        const int k = ImportJob::ImportPicture(folder(), name, importfix::drawing());
        if (colour) {
            std::vector<cb::Rgba8> px(size_t(kW) * kH, *colour);
            ImportedSketches::WriteColouring(
                folder(), k,
                cb::png::encode(reinterpret_cast<const uint8_t*>(px.data()), kW, kH, std::ptrdiff_t(kW) * 4));
        }
        return k;
    }
    // The drawing as a JPEG file in the test's folder, named `name`; its path.
    std::string jpegFile(const std::string& name, const picture_import::GrayPicture& drawing) {
        const auto bytes = importfix::jpeg(drawing, 90);
        std::ofstream(work() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (work() / name).string();
    }
    // The person drops a drawing on the window: it opens to be coloured, and home shows its
    // detail view.
    void dropAndGoHome(const std::string& name, const picture_import::GrayPicture& drawing) {
        engine().input().dropFile(jpegFile(name, drawing));
        for (int i = 0; i < 120 && !isActive("PlayScreen"); ++i) step();
        ASSERT_TRUE(isActive("PlayScreen"));
        step(5);
        tap("PlayHome");
        ASSERT_TRUE(isActive("SelectSketch"));
    }
    void toPage(int page) {
        while (select().nPage != page) tap("PageNext");
        step(30);
    }
    cb::Rgba8 thumbAt(int slot) {
        const cb::Texture& t = *select().txList[size_t(slot)];
        return t.getPixel32(t.width() * 7 / 10, t.height() * 3 / 10);  // inside the lower right cell
    }
    std::string lineOf(int slot) {
        return Page_Select_Ctr::SlotImage(*active("Slot" + std::to_string(slot)), 2)->sprite()->name;
    }
    cb::Vec3 position(const std::string& name) { return engine().find(name)->transform().localPosition(); }
    std::string pageText() { return active("PageText")->getComponent<cb::Text>()->text(); }
};

TEST_F(SelectOwnPictures, PageThreeShowsThemWithTheirColouringsAndTheAddCardAfterThem) {
    addPicture("red", kRed);
    addPicture("plain", std::nullopt);
    startToGrid();
    EXPECT_EQ(pageText(), "1 / 3");
    toPage(3);
    EXPECT_EQ(pageText(), "3 / 3");
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(isActive("Slot" + std::to_string(s)), s < 2) << s;
        EXPECT_FALSE(isActive("Lock" + std::to_string(s))) << "never locked: " << s;
    }
    EXPECT_NE(lineOf(0).find("Picture001b"), std::string::npos) << lineOf(0);
    EXPECT_NE(lineOf(1).find("Picture002b"), std::string::npos) << lineOf(1);
    // Thumbnails at the slot's size, as the twelve's: the colouring, or white paper without one.
    EXPECT_EQ(select().txList[0]->width(), 484);
    EXPECT_EQ(thumbAt(0), kRed);
    EXPECT_EQ(thumbAt(1), kWhite);
    // The add card sits where the third card would.
    ASSERT_TRUE(isActive("AddPicture"));
    EXPECT_EQ(position("AddPicture").x, position("Slot2").x);
    EXPECT_EQ(position("AddPicture").y, position("Slot2").y);

    // An own picture's detail view: its colouring, its line art, remove in the info button's place.
    tap("Slot0");
    EXPECT_EQ(select().nSelectIndex, 12);
    EXPECT_EQ(select().txDetail->getPixel32(kW / 2 + 300, kH / 4), kRed);
    EXPECT_NE(active("DetailLine")->getComponent<cb::Image>()->sprite()->name.find("Picture001b"), std::string::npos);
    EXPECT_TRUE(isActive("DetailRemove"));
    EXPECT_FALSE(isActive("DetailInfo"));
    EXPECT_TRUE(isActive("DetailSave"));
    back();
    ASSERT_TRUE(isActive("SelectRoot"));
    EXPECT_EQ(pageText(), "3 / 3");
    // The twelve keep the info book and have no remove button.
    tap("PageNext");
    tap("Slot0");
    EXPECT_TRUE(isActive("DetailInfo"));
    EXPECT_FALSE(isActive("DetailRemove"));

    // Six pictures fill page 3: the add card goes to a page of its own.
    for (int i = 0; i < 4; ++i) addPicture("more", std::nullopt);
    tap("DetailHome");
    tap("PagePrev");
    EXPECT_EQ(pageText(), "4 / 4");
    EXPECT_TRUE(isActive("AddPicture"));
    EXPECT_EQ(position("AddPicture").x, position("Slot0").x);
    EXPECT_EQ(position("AddPicture").y, position("Slot0").y);
    for (int s = 0; s < 6; ++s) EXPECT_FALSE(isActive("Slot" + std::to_string(s))) << s;
    tap("PagePrev");
    EXPECT_EQ(pageText(), "3 / 4");
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(isActive("Slot" + std::to_string(s))) << s;
    EXPECT_FALSE(isActive("AddPicture"));
}

TEST_F(SelectOwnPictures, TheAddCardAsksTheChooserOrSaysHowElse) {
    startToGrid();
    toPage(3);
    // No chooser: the balloon says how else a picture gets in.
    tap("AddPicture");
    EXPECT_EQ(balloonText(), "Drop a PNG or JPEG picture on the window to add it.");
    EXPECT_TRUE(isActive("SelectRoot"));

    // The person cancels: nothing changes, nothing is said.
    step(200);
    ASSERT_EQ(balloonText(), "");
    cb::ScriptedPictureSource::answer(engine().input(), "cancel");
    tap("AddPicture");
    step(10);
    EXPECT_EQ(balloonText(), "");
    EXPECT_TRUE(isActive("AddPicture"));
    EXPECT_TRUE(ImportedSketches::List(folder()).empty());

    // A picture: imported and opened; home shows its detail view on its page.
    cb::ScriptedPictureSource::answer(engine().input(), jpegFile("cat.jpg", importfix::drawing()));
    tap("AddPicture");
    for (int i = 0; i < 120 && !isActive("PlayScreen"); ++i) step();
    ASSERT_TRUE(isActive("PlayScreen"));
    EXPECT_EQ(ctr<PlayMgr>("PlayScreen").nPaper, 13);
    ASSERT_EQ(ImportedSketches::List(folder()).size(), 1u);
    step(5);
    tap("PlayHome");
    ASSERT_TRUE(isActive("DetailRemove"));
    EXPECT_EQ(select().nPage, 3);
    EXPECT_EQ(select().nSelectIndex, 12);
    tap("DetailHome");
    EXPECT_EQ(pageText(), "3 / 3");
    EXPECT_TRUE(isActive("Slot0"));
    EXPECT_EQ(position("AddPicture").x, position("Slot1").x);
}

TEST_F(SelectOwnPictures, TheAddCardSaysHowElseInKorean) {
    launch(cb::SystemLanguage::Korean);
    startToGrid();
    toPage(3);
    tap("AddPicture");
    EXPECT_EQ(balloonText(), "PNG나 JPEG 그림을 창에 끌어다 놓으면 추가돼요.");
}

TEST_F(SelectOwnPictures, RemovingAsksFirstThenTakesEveryFileAndWhatTheAppHeld) {
    addPicture("red", kRed);
    addPicture("blue", kBlue);
    // An undo history beside the first one's colouring, read into memory by the clear below.
    startToGrid();
    toPage(3);
    tap("Slot0");
    tap("DetailBin");
    tap("ClearConfirm");
    const fs::path history = work() / "SaveData" / HistoryCtr::HistoryFileName(12);
    ASSERT_TRUE(fs::exists(history));
    ASSERT_TRUE(HistoryCtr::Instance().IsLoaded(12));

    // "No" closes the question and keeps the picture.
    tap("DetailRemove");
    ASSERT_TRUE(isActive("SelectRemoveBox"));
    tap("RemoveCancel");
    EXPECT_FALSE(isActive("SelectRemoveBox"));
    EXPECT_TRUE(isActive("DetailRemove"));
    EXPECT_EQ(ImportedSketches::List(folder()).size(), 2u);

    // "Yes": its files go, the page is laid again with the blue one first.
    tap("DetailRemove");
    tap("RemoveConfirm");
    ASSERT_TRUE(isActive("SelectRoot"));
    for (const std::string& f :
         {ImportedSketches::MapFileName(1), ImportedSketches::LineFileName(1), ImportedSketches::RecordFileName(1),
          ImportedSketches::ColouringFileName(1), HistoryCtr::HistoryFileName(12)})
        EXPECT_FALSE(fs::exists(work() / "SaveData" / f)) << f;
    EXPECT_FALSE(HistoryCtr::Instance().IsLoaded(12));
    EXPECT_FALSE(G_Data::Instance().arrSketch.at(12).txbyte);
    EXPECT_EQ(pageText(), "3 / 3");
    EXPECT_TRUE(isActive("Slot0"));
    EXPECT_FALSE(isActive("Slot1"));
    EXPECT_EQ(thumbAt(0), kBlue);
    EXPECT_NE(lineOf(0).find("Picture002b"), std::string::npos) << lineOf(0);
    EXPECT_EQ(position("AddPicture").x, position("Slot1").x);

    // A later picture takes the freed number 1 and so comes first in the list: its own line art
    // and white paper, not what the removed one showed.
    addPicture("new", std::nullopt);
    tap("PageNext");
    tap("PagePrev");
    EXPECT_EQ(thumbAt(0), kWhite);
    EXPECT_EQ(thumbAt(1), kBlue);
    tap("Slot0");
    EXPECT_EQ(select().nSelectIndex, 12);
    EXPECT_EQ(select().txDetail->getPixel32(kW / 2 + 300, kH / 4), kWhite);
    playFromDetail();
    // Its history starts afresh: nothing to undo.
    EXPECT_FALSE(HistoryCtr::Instance().Get(12).CanUndo());

    // After a restart the pages are the same.
    launch();
    startToGrid();
    toPage(3);
    EXPECT_EQ(thumbAt(0), kWhite);
    EXPECT_EQ(thumbAt(1), kBlue);
    EXPECT_EQ(position("AddPicture").x, position("Slot2").x);
}

// Back with a question open over the detail view closes the question and keeps the view; the
// next Back leaves the view. A question never waits hidden to come back with the view: not after
// a trip to the grid and the title, nor after a dropped picture took the person to the play screen.
TEST_F(SelectOwnPictures, BackClosesAnOpenQuestionBeforeItLeavesTheDetailView) {
    addPicture("red", kRed);
    struct Box {
        const char *button, *box;
    };
    for (const Box b : {Box{"DetailBin", "SelectClearBox"}, Box{"DetailRemove", "SelectRemoveBox"}}) {
        SCOPED_TRACE(b.box);
        startToGrid();
        toPage(3);
        tap("Slot0");
        tap(b.button);
        ASSERT_TRUE(isActive(b.box));
        back();
        EXPECT_FALSE(isActive(b.box));
        EXPECT_TRUE(isActive("SelectSketch")) << "the first Back only closes the question";
        EXPECT_EQ(thumbAt(0), kRed) << "nothing cleared";
        EXPECT_EQ(ImportedSketches::List(folder()).size(), 1u) << "nothing removed";
        back();
        EXPECT_TRUE(isActive("SelectRoot"));
        EXPECT_FALSE(isActive("SelectSketch"));

        // Open again, then leave the screen for the title and come back.
        tap("Slot0");
        tap(b.button);
        back();
        back();
        back();
        ASSERT_TRUE(isActive("Title"));
        EXPECT_FALSE(engine().find(b.box)->activeSelf()) << "the question waits hidden";
        startToGrid();
        tap("Slot0");
        EXPECT_TRUE(isActive("SelectSketch"));
        EXPECT_FALSE(isActive(b.box)) << "the question came back with the view";

        // A picture dropped while the question is open opens on the play screen; home shows
        // that picture's detail view, with no question over it.
        tap(b.button);
        ASSERT_TRUE(isActive(b.box));
        dropAndGoHome("cat.jpg", importfix::drawing());
        EXPECT_EQ(select().nSelectIndex, 13);
        EXPECT_FALSE(isActive(b.box));
        EXPECT_FALSE(engine().find(b.box)->activeSelf());
        // The dropped picture goes again, so the next round starts with one picture.
        tap("DetailRemove");
        tap("RemoveConfirm");
        ASSERT_EQ(ImportedSketches::List(folder()).size(), 1u);
        back();
        ASSERT_TRUE(isActive("Title"));
    }
}

// A drawing told apart by where it stands: a frame with one upright line at paper column `x`.
picture_import::GrayPicture uprightAt(int x) {
    picture_import::GrayPicture g{kW, kH, std::vector<uint8_t>(size_t(kW) * kH, 255)};
    for (int y = 0; y < kH; ++y)
        for (int c = 0; c < kW; ++c) {
            const bool frame = (c >= 100 && c < 112) || (c >= kW - 112 && c < kW - 100) || (y >= 80 && y < 92) ||
                               (y >= kH - 92 && y < kH - 80);
            const bool inside = c >= 100 && c < kW - 100 && y >= 80 && y < kH - 80;
            if (inside && (frame || (c >= x - 6 && c < x + 6))) g.v[size_t(y) * kW + c] = 0;
        }
    return g;
}

// A number freed by a removal and taken again by a later import shows the later drawing's lines,
// in the detail view and in the slot's thumbnail, also where the slot's cache last held that number.
TEST_F(SelectOwnPictures, ANumberTakenAgainShowsTheNewDrawingsLines) {
    fs::create_directories(work() / "SaveData");
    const int columnA = 400, columnB = 800, columnC = 1200, columnD = 1000;
    ASSERT_EQ(ImportJob::ImportPicture(folder(), "A", uprightAt(columnA)), 1);
    ASSERT_EQ(ImportJob::ImportPicture(folder(), "B", uprightAt(columnB)), 2);
    using Lines = std::vector<int>;
    // Which of the upright lines a line-art picture shows, halfway down.
    auto lineIn = [&](const cb::Texture& t) {
        Lines shown;
        for (int column : {columnA, columnB, columnC, columnD}) {
            const int x = int(std::lround((column + 0.5) * t.width() / kW - 0.5));
            int alpha = 0;
            for (int dx = -2; dx <= 2; ++dx) alpha = std::max<int>(alpha, t.getPixel32(x + dx, t.height() / 2).a);
            if (alpha > 128) shown.push_back(column);
        }
        return shown;
    };
    auto slotLines = [&](int slot) { return lineIn(*select().txLineList[size_t(slot)]); };
    auto detailLines = [&] {
        const auto* sprite = active("DetailLine")->getComponent<cb::Image>()->sprite().get();
        return sprite && sprite->texture ? lineIn(*sprite->texture) : Lines{};
    };
    startToGrid();
    toPage(3);
    ASSERT_EQ(slotLines(0), Lines{columnA});
    ASSERT_EQ(slotLines(1), Lines{columnB});

    // The first goes; a third drawing takes its number 1 and so the first place.
    tap("Slot0");
    tap("DetailRemove");
    tap("RemoveConfirm");
    EXPECT_EQ(slotLines(0), Lines{columnB});
    dropAndGoHome("c.jpg", uprightAt(columnC));
    EXPECT_EQ(select().nSelectIndex, 12);
    EXPECT_EQ(detailLines(), Lines{columnC});
    tap("DetailHome");
    EXPECT_EQ(slotLines(0), Lines{columnC});
    EXPECT_EQ(slotLines(1), Lines{columnB});

    // The last on the page goes, so its slot keeps what it showed while the add card stands there;
    // a fourth drawing takes its number 2 and that slot again.
    tap("Slot1");
    tap("DetailRemove");
    tap("RemoveConfirm");
    EXPECT_FALSE(isActive("Slot1"));
    dropAndGoHome("d.jpg", uprightAt(columnD));
    EXPECT_EQ(select().nSelectIndex, 13);
    EXPECT_EQ(detailLines(), Lines{columnD});
    tap("DetailHome");
    EXPECT_EQ(slotLines(0), Lines{columnC});
    EXPECT_EQ(slotLines(1), Lines{columnD}) << "the removed drawing's lines stayed in the slot";
}

TEST_F(SelectOwnPictures, ARemovalTheFolderRefusesSaysSoAndKeepsThePicture) {
    addPicture("red", kRed);
    addPicture("blue", kBlue);
    startToGrid();
    toPage(3);
    tap("Slot0");
    tap("DetailRemove");
    // A data folder whose files cannot be removed; root removes anyway, so the answer is given
    // in a child that has given up root.
    const fs::path data = work() / "SaveData";
    ::chmod(work().c_str(), 0755);
    ::chmod(data.c_str(), 0555);
    const int code = cbtest::runWithoutRoot([&] {
        if (::access(data.c_str(), W_OK) == 0) return 1;
        tap("RemoveConfirm");
        if (balloonText() != ScreenText::RemoveFailed()) return 2;
        if (ImportedSketches::List(folder()).size() != 2) return 3;
        if (!isActive("DetailRemove") || isActive("SelectRemoveBox")) return 4;
        return 0;
    });
    ::chmod(data.c_str(), 0755);
    EXPECT_EQ(code, 0) << "1: the folder is writable, 2: no failure message, 3: the list changed, "
                          "4: not back in the detail view, "
                       << cbtest::kRootKept << ": root kept";
    EXPECT_EQ(ImportedSketches::List(folder()).size(), 2u);
}

TEST_F(SelectOwnPictures, TheBinClearsOnesOwnColouringInItsOwnFileAndUndoBringsItBack) {
    addPicture("red", kRed);
    startToGrid();
    toPage(3);
    tap("Slot0");
    tap("DetailBin");
    tap("ClearConfirm");
    // Its own colouring file holds white paper; the store's slots are untouched.
    cb::png::Image stored;
    ASSERT_TRUE(
        cb::png::decode(apptest::readFile(work() / "SaveData" / ImportedSketches::ColouringFileName(1)), stored));
    ASSERT_EQ(stored.width, kW);
    EXPECT_TRUE(std::all_of(stored.rgba.begin(), stored.rgba.end(), [](uint8_t b) { return b == 255; }));
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(fs::exists(saveFile(i))) << i;
    EXPECT_EQ(select().txDetail->getPixel32(kW / 2 + 300, kH / 4), kWhite);
    EXPECT_EQ(thumbAt(0), kWhite);

    // After a restart: still white, and the bin is the step undo takes back.
    launch();
    startToGrid();
    toPage(3);
    EXPECT_EQ(thumbAt(0), kWhite);
    tap("Slot0");
    playFromDetail();
    auto& play = ctr<PlayMgr>("PlayScreen");
    EXPECT_EQ(play.txPaper->getPixel32(kW / 2 + 300, kH / 4), kWhite);
    tap("PlayUndo");
    EXPECT_EQ(play.txPaper->getPixel32(kW / 2 + 300, kH / 4), kRed);
    // Home: the thumbnail and the detail view show the colouring back.
    tap("PlayHome");
    ASSERT_TRUE(isActive("DetailRemove"));
    EXPECT_EQ(select().txDetail->getPixel32(kW / 2 + 300, kH / 4), kRed);
    tap("DetailHome");
    EXPECT_EQ(thumbAt(0), kRed);
}

// A colouring of one's own whose write fails stays in memory, as the twelve's do: the detail view,
// the slot and the play screen show it rather than the older file, and it is written again when
// the app quits.
TEST_F(SelectOwnPictures, AColouringWhoseWriteFailedIsKeptInMemoryAndStoredAtQuit) {
    addPicture("plain", std::nullopt);
    // A folder in the colouring file's place: every write of it fails, as on a full disk.
    const fs::path colouring = work() / "SaveData" / ImportedSketches::ColouringFileName(1);
    fs::create_directories(colouring);
    std::ofstream(colouring / "inside") << "x";
    startToGrid();
    toPage(3);
    tap("Slot0");
    playFromDetail();
    auto& play = ctr<PlayMgr>("PlayScreen");
    play.txPaper->fill32(kRed);
    play.txPaper->upload();
    tap("PlayHome");
    untilWritten();
    ASSERT_TRUE(isActive("DetailRemove"));
    EXPECT_FALSE(balloonText().empty()) << "the failed write is reported";
    EXPECT_EQ(select().txDetail->getPixel32(kW / 2 + 300, kH / 4), kRed) << "the colouring was lost";
    tap("DetailHome");
    EXPECT_EQ(thumbAt(0), kRed);

    // Played again, the paper is that colouring (home fails once more).
    tap("Slot0");
    playFromDetail();
    EXPECT_EQ(ctr<PlayMgr>("PlayScreen").txPaper->getPixel32(kW / 2 + 300, kH / 4), kRed);
    tap("PlayHome");
    tap("DetailHome");
    // The folder gives the name back, and the app quits from the pages: the colouring is written
    // on the way out.
    fs::remove_all(colouring);
    engine().quit();
    step();
    cb::png::Image stored;
    ASSERT_TRUE(cb::png::decode(apptest::readFile(colouring), stored));
    EXPECT_EQ(stored.rgba[0], kRed.r);
}

}  // namespace
