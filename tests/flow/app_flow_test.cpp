// The whole app headless: the colouring walk from the selection screen to the play screen and
// back, the restart, clearing, the pages, the back key on every screen and the title's quit.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "library/SketchLibrary.h"
#include "paper/PaperWriter.h"
#include "store/HistoryCtr.h"
#include "paper/PlayMgr.h"
#include "codecs/Png.h"
#include "menus/Play_MenuCtr.h"
#include "paper/PlayMgr.h"
#include "scene/PlayScene.h"
#include "screens/AppTestSupport.h"
#include "core/ScreenText.h"
#include "support/ImportFixtures.h"

namespace {

using apptest::AppFixture;
namespace fs = std::filesystem;

// A paper pixel deep inside a colourable region of the sketch, found in its region map.
cb::Vec2 regionPixel(int number) {
    auto map = cb::Resources::loadTexture(SketchLibrary::BookFolder(number) + "a");
    const int r = 14;
    for (int y = 300; y < map->height() - r; y += 7)
        for (int x = 300; x < map->width() - r; x += 7) {
            bool white = true;
            for (int dy = -r; dy <= r && white; dy += 2)
                for (int dx = -r; dx <= r && white; dx += 2) white = map->getPixel32(x + dx, y + dy).r == 255;
            if (white) return {float(x), float(y)};
        }
    ADD_FAILURE() << "no open region in sketch " << number;
    return {};
}

// The thumbnail pixel that shows paper pixel `px` (thumbnails are the slot's size).
cb::Rgba8 thumbPixel(const cb::Texture& thumb, cb::Vec2 px) {
    return thumb.getPixel32(int(px.x * float(thumb.width()) / float(G_Def::SIZE::PAPER_WIDTH)),
                            int(px.y * float(thumb.height()) / float(G_Def::SIZE::PAPER_HEIGHT)));
}

cb::Vec2 paperToWorld(cb::Vec2 px) {
    return {scene::kPaperCenterX - 806.5f + px.x + 0.5f, scene::kPaperCenterY - 521.0f + px.y + 0.5f};
}

class AppFlow : public AppFixture {
protected:
    // Opens sketch index 3 (slot 3 of page 1), paints one region, goes home. Returns the pixel.
    cb::Vec2 colourSketch4() {
        G_Data::Instance().bLockSketch[3] = false;  // the fourth sketch starts locked
        startToGrid();
        tap("Slot3");
        EXPECT_TRUE(isActive("SelectSketch"));
        playFromDetail();
        const cb::Vec2 px = regionPixel(4);
        G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
        G_Data::Instance().nSelectColor = 5;
        tapWorld(paperToWorld(px));
        tap("PlayHome");
        step();
        untilWritten();
        return px;
    }
};

TEST_F(AppFlow, OneColouringEndToEndWritesTheSameFileTwice) {
    const cb::Vec2 px = colourSketch4();
    // Back on the detail view of the same sketch, showing the new colouring.
    EXPECT_TRUE(isActive("SelectSketch"));
    EXPECT_FALSE(isActive("PlayScreen"));
    EXPECT_EQ(select().nSelectIndex, 3);
    ASSERT_TRUE(fs::exists(saveFile(3)));
    const auto first = apptest::readFile(saveFile(3));
    ASSERT_TRUE(G_Data::Instance().arrSketch[3].txbyte);

    // The detail view shows the stored colouring at the paper's size; the slot a thumbnail of it.
    cb::Image* paper = active("DetailPaper")->getComponent<cb::Image>();
    ASSERT_TRUE(paper->sprite());
    ASSERT_EQ(paper->sprite()->texture, select().txDetail);
    EXPECT_EQ(select().txDetail->width(), G_Def::SIZE::PAPER_WIDTH);
    EXPECT_EQ(select().txDetail->height(), G_Def::SIZE::PAPER_HEIGHT);
    const cb::Rgba8 painted = select().txDetail->getPixel32(int(px.x), int(px.y));
    EXPECT_FALSE(painted.r == 255 && painted.g == 255 && painted.b == 255) << "the region is still white";
    EXPECT_EQ(thumbPixel(*select().txList[3], px), painted);

    // Into the same sketch again and out without a stroke: the same bytes are written again.
    const auto writtenAt = fs::last_write_time(saveFile(3));
    fs::last_write_time(saveFile(3), writtenAt - std::chrono::hours(1));
    playFromDetail();
    tap("PlayHome");
    untilWritten();
    EXPECT_GT(fs::last_write_time(saveFile(3)), writtenAt - std::chrono::hours(1)) << "not written a second time";
    EXPECT_EQ(apptest::readFile(saveFile(3)), first);
    EXPECT_TRUE(isActive("SelectSketch"));
}

// Every way off the play screen stores the colouring once: home (which stores before it shows
// the selection screen, so its deactivation does not store again), a quit and a pause, which
// reach the play screen only through its deactivation or pause hooks.
TEST_F(AppFlow, EachWayOffThePlayScreenStoresOnce) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"home",
         [&] {
             tap("PlayHome");
             untilWritten();
         }},
        {"quit", [&] { engine().quit(); }},
        {"pause", [&] { engine().setPaused(true); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        launch();
        startToGrid();
        tap("Slot0");
        playFromDetail();
        const int before = G_SaveCtr::Instance().filesWritten();
        leave();
        step();
        EXPECT_EQ(G_SaveCtr::Instance().filesWritten() - before, 1);
        EXPECT_TRUE(fs::exists(saveFile(0)));
    }
}

TEST_F(AppFlow, RestartKeepsTheThumbnail) {
    const cb::Vec2 px = colourSketch4();
    const cb::Rgba8 painted = select().txDetail->getPixel32(int(px.x), int(px.y));

    launch();  // fresh global state; only the files remain
    EXPECT_FALSE(G_Data::Instance().arrSketch[3].txbyte);
    startToGrid();
    // The thumbnail is held at the size the slot shows it (484 x 313 in a 1920 x 1080 window).
    const cb::Texture& thumb = *select().txList[3];
    EXPECT_EQ(thumb.width(), 484);
    EXPECT_EQ(thumb.height(), 313);
    EXPECT_EQ(thumbPixel(thumb, px), painted);
    // The slot's thumbnail image shows that very texture, and its line art is thumbnail-sized too.
    EXPECT_EQ(Page_Select_Ctr::SlotImage(*active("Slot3"), 1)->sprite()->texture, select().txList[3]);
    EXPECT_EQ(Page_Select_Ctr::SlotImage(*active("Slot3"), 2)->sprite()->texture->width(), 484);
    EXPECT_FALSE(select().txDetail) << "the detail view's picture is held only while it is open";
}

TEST_F(AppFlow, ClearStoresAWhitePictureThatSurvivesARestart) {
    colourSketch4();
    tap("DetailBin");
    EXPECT_TRUE(isActive("ClearConfirm"));
    tap("ClearCancel");  // cancel first: nothing changes
    EXPECT_FALSE(isActive("ClearConfirm"));
    const auto coloured = apptest::readFile(saveFile(3));
    tap("DetailBin");
    tap("ClearConfirm");
    EXPECT_FALSE(isActive("ClearConfirm"));
    EXPECT_TRUE(isActive("SelectSketch"));
    EXPECT_NE(apptest::readFile(saveFile(3)), coloured);

    Sketch_Info stored = G_SaveCtr::BinaryDeserialize<Sketch_Info>(saveFile(3).string());
    ASSERT_TRUE(stored.txbyte) << "a cleared sketch is stored as a white picture, not as nothing";
    cb::png::Image img;
    ASSERT_TRUE(cb::png::decode(*stored.txbyte, img));
    EXPECT_EQ(img.width, G_Def::SIZE::PAPER_WIDTH);
    EXPECT_EQ(img.height, G_Def::SIZE::PAPER_HEIGHT);
    EXPECT_TRUE(std::all_of(img.rgba.begin(), img.rgba.end(), [](uint8_t b) { return b == 255; }));

    launch();
    startToGrid();
    const auto& px = select().txList[3]->pixels();
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](cb::Rgba8 p) { return p.r == 255 && p.g == 255 && p.b == 255; }));
}

TEST_F(AppFlow, PagesWrapBothWays) {
    startToGrid();
    auto page = [&] { return active("PageText")->getComponent<cb::Text>()->text(); };
    auto line0 = [&] { return Page_Select_Ctr::SlotImage(*active("Slot0"), 2)->sprite()->name; };
    // The twelve on pages 1 and 2; page 3 holds only the add card while there is no picture of
    // one's own.
    EXPECT_EQ(page(), "1 / 3");
    EXPECT_NE(line0().find("sketch/0001/b"), std::string::npos) << line0();
    // No stored files: sketches 1 to 3 open, 4 to 6 locked; every thumbnail white.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(isActive("Lock" + std::to_string(s)), s >= 3) << s;
    EXPECT_FALSE(isActive("AddPicture"));
    tap("PageNext");
    EXPECT_EQ(page(), "2 / 3");
    EXPECT_NE(line0().find("sketch/0007/b"), std::string::npos) << line0();
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(isActive("Lock" + std::to_string(s))) << s;
    tap("PageNext");
    EXPECT_EQ(page(), "3 / 3");
    for (int s = 0; s < 6; ++s) EXPECT_FALSE(isActive("Slot" + std::to_string(s))) << s;
    EXPECT_TRUE(isActive("AddPicture"));
    tap("PageNext");
    EXPECT_EQ(page(), "1 / 3");
    tap("PagePrev");
    EXPECT_EQ(page(), "3 / 3");
    tap("PagePrev");
    EXPECT_EQ(page(), "2 / 3");
    // Slot 2 of page 2 is sketch index 8.
    G_Data::Instance().bLockSketch[8] = false;
    tap("PagePrev");
    tap("PageNext");
    tap("Slot2");
    EXPECT_EQ(select().nSelectIndex, 8);
    EXPECT_NE(active("DetailLine")->getComponent<cb::Image>()->sprite()->name.find("sketch/0009/b"), std::string::npos);
}

TEST_F(AppFlow, BackKeyFromDetailGridAndInfoBook) {
    startToGrid();
    tap("Slot1");
    ASSERT_TRUE(isActive("SelectSketch"));
    back();
    EXPECT_TRUE(isActive("SelectRoot"));
    EXPECT_FALSE(isActive("SelectSketch"));
    back();
    EXPECT_TRUE(isActive("Title"));
    EXPECT_FALSE(isActive("Select"));

    startToGrid();
    tap("Slot1");
    tap("DetailInfo");
    ASSERT_TRUE(isActive("InfoBook"));
    back();
    EXPECT_TRUE(isActive("Title"));
    EXPECT_FALSE(isActive("InfoBook"));
    // The info book's home button goes back to the grid.
    startToGrid();
    tap("Slot1");
    tap("DetailInfo");
    tap("InfoHome");
    EXPECT_TRUE(isActive("SelectRoot"));
    EXPECT_FALSE(isActive("InfoBook"));
}

// Back on the play screen is the home button: the colouring is stored and the detail view of the
// same sketch comes back (one back press, not two screens).
TEST_F(AppFlow, BackKeyOnThePlayScreenGoesHome) {
    startToGrid();
    tap("Slot1");
    playFromDetail();
    const cb::Vec2 px = regionPixel(2);
    G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
    G_Data::Instance().nSelectColor = 5;
    tapWorld(paperToWorld(px));
    back();
    untilWritten();
    EXPECT_FALSE(isActive("PlayScreen"));
    EXPECT_TRUE(isActive("SelectSketch")) << "the detail view of the sketch";
    EXPECT_EQ(select().nSelectIndex, 1);
    ASSERT_TRUE(fs::exists(saveFile(1))) << "the colouring was not stored";
    const cb::Rgba8 painted = select().txList[1]->getPixel32(int(px.x), int(px.y));
    EXPECT_FALSE(painted.r == 255 && painted.g == 255 && painted.b == 255);
}

// Back with a popup open closes the popup and keeps the child on the play screen; the next Back
// goes home.
TEST_F(AppFlow, BackKeyClosesAnOpenPopupBeforeItGoesHome) {
    startToGrid();
    tap("Slot0");
    playFromDetail();
    for (const char* menu : {"MenuTools", "MenuPalette", "MenuZoom", "MenuClear"}) {
        SCOPED_TRACE(menu);
        tap(menu);
        step(3);
        ASSERT_TRUE(isActive("Popup"));
        back();
        step();
        EXPECT_FALSE(isActive("Popup"));
        EXPECT_TRUE(isActive("PlayScreen"));
    }
    back();
    step();
    EXPECT_FALSE(isActive("PlayScreen"));
    EXPECT_TRUE(isActive("SelectSketch"));
}

// Once play is pressed the sketch is on its way: while the screen darkens towards the loading
// screen, neither Back nor a press on the detail view's buttons (or a slot where the grid would
// be) changes what shows or what opens. The grid never flashes up before the loading screen.
TEST_F(AppFlow, BackAndPressesDuringTheFadeToPlayChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(cb::Vec2 slot0)> act;  // slot0: where Slot0 shows on the grid
    };
    const std::vector<Case> cases = {
        {"back", [this](cb::Vec2) { back(); }},
        {"back twice",
         [this](cb::Vec2) {
             back();
             back();
         }},
        {"home", [this](cb::Vec2) { tap("DetailHome"); }},
        {"bin", [this](cb::Vec2) { tap("DetailBin"); }},
        {"info", [this](cb::Vec2) { tap("DetailInfo"); }},
        {"home, then the first slot",
         [this](cb::Vec2 slot0) {
             tap("DetailHome");
             tapAt(slot0);
         }},
        // A picture dropped meanwhile waits: the chosen sketch opens, then the picture is imported.
        {"a dropped picture",
         [this](cb::Vec2) {
             const std::string png = (work() / "drawing.png").string();
             const picture_import::GrayPicture d = importfix::drawing();
             std::vector<uint8_t> rgba;
             for (uint8_t v : d.v) rgba.insert(rgba.end(), {v, v, v, 255});
             const auto bytes = cb::png::encode(rgba.data(), d.width, d.height, std::ptrdiff_t(d.width) * 4);
             std::ofstream(png, std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
             engine().input().dropFile(png);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch();
        startToGrid();
        cb::ScriptPlayer::Point slot0;
        slot0.named = true;
        slot0.name = "Slot0";
        const cb::Vec2 slot0At = cb::ScriptPlayer::resolve(engine(), slot0, "test");
        tap("Slot1");
        ASSERT_TRUE(isActive("SelectSketch"));
        tap("DetailPlay");
        step(4);
        ASSERT_TRUE(fade().bFadeOut);
        c.act(slot0At);
        bool gridShown = false, otherShown = false;
        for (int i = 0; i < 120 && !isActive("PlayScreen"); ++i) {
            if (isActive("Select")) {
                gridShown = gridShown || isActive("SelectRoot");
                otherShown =
                    otherShown || !isActive("SelectSketch") || isActive("SelectClearBox") || isActive("InfoBook");
            }
            step();
        }
        EXPECT_FALSE(gridShown) << "the grid showed under the fade";
        EXPECT_FALSE(otherShown) << "the detail view changed under the fade";
        EXPECT_FALSE(isActive("Title"));
        if (!isActive("PlayScreen")) {
            ADD_FAILURE() << "the play screen did not open";
            continue;
        }
        EXPECT_EQ(ctr<PlayMgr>("PlayScreen").nPaper, 2) << "the sketch chosen before play opens";
    }
}

TEST_F(AppFlow, TitleBackKeySequence) {
    step(40);                                         // well past any earlier press
    auto framesFor = [](int ms) { return ms / 16; };  // 16 ms of frame time per frame at 60 fps

    // 600 ms apart: the second press only arms a new sequence.
    back();
    step(framesFor(600));
    back();
    EXPECT_EQ(title().nQuitClickCount, 1);
    EXPECT_FALSE(isActive("Balloon"));

    // 300 ms apart: the warning, and the settings JSON is rebuilt.
    EXPECT_FALSE(G_SaveData::Instance().saveString);
    step(framesFor(300));
    back();
    EXPECT_EQ(balloonText(), ScreenText::ExitWarning());
    ASSERT_TRUE(G_SaveData::Instance().saveString);
    EXPECT_NE(G_SaveData::Instance().saveString->find("\"dtLastSave\""), std::string::npos);
    EXPECT_FALSE(cb::Application::quitRequested());

    // Exactly 500 ms of frame time still counts as quick: the third press quits.
    title().nQuitTime = 500 - G_Data::Instance().nElipsedTime;
    back();
    EXPECT_TRUE(cb::Application::quitRequested());
}

// Pressed on every frame of the fade-out to the selection screen, back is taken by nothing: no
// warning, no quit, and the selection screen opens. The sequence armed before the start stays as
// it was.
TEST_F(AppFlow, TitleBackKeyDuringTheFadeOutDoesNothing) {
    step(40);
    back();
    ASSERT_EQ(title().nQuitClickCount, 1);
    tap("StartButton");
    ASSERT_TRUE(fade().bFadeOut);
    int presses = 0;
    for (; presses < 60 && isActive("Title"); ++presses) {
        back();
        EXPECT_FALSE(cb::Application::quitRequested()) << "back press " << presses + 1;
    }
    EXPECT_GT(presses, 20);
    EXPECT_FALSE(isActive("Title"));
    EXPECT_EQ(title().nQuitClickCount, 1);
    EXPECT_EQ(balloonText(), "");
    EXPECT_FALSE(G_SaveData::Instance().saveString);
    for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
    EXPECT_TRUE(isActive("SelectRoot"));
    EXPECT_FALSE(isActive("Title"));
    EXPECT_FALSE(cb::Application::quitRequested());
}

TEST_F(AppFlow, TitleBackKeyAfterAPauseStartsOver) {
    step(40);
    back();
    step(19);  // 304 ms
    back();    // warning
    EXPECT_EQ(title().nQuitClickCount, 2);
    step(38);  // 608 ms
    back();    // more than 500 ms later: armed again, no quit
    EXPECT_FALSE(cb::Application::quitRequested());
    EXPECT_EQ(title().nQuitClickCount, 1);
}

TEST_F(AppFlow, StartPressedMidFadeGoesOnFromTheCurrentOpacity) {
    startToGrid();
    back();  // to the title; start again at once
    tap("StartButton");
    for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
    // Now back while the selection screen is still fading in.
    step(8);
    ASSERT_TRUE(fade().bFadeIn);
    const float during = fade().fFadeAlpha;
    ASSERT_GT(during, 0.3f);
    back();
    ASSERT_TRUE(isActive("Title"));
    tap("StartButton");
    EXPECT_TRUE(fade().bFadeOut);
    EXPECT_GE(fade().fFadeAlpha, during - 0.1f) << "the fade-out jumped back to clear";
    int frames = 0;
    while (!isActive("SelectRoot") && frames < 60) {
        step();
        ++frames;
    }
    // From about 0.6 opacity the fade-out needs far fewer than 34 frames.
    EXPECT_LT(frames, 25);
    EXPECT_TRUE(isActive("SelectRoot"));
}

}  // namespace

// The undo buttons through the whole app: greyed with nothing to undo, and the detail view's bin
// undone the next time the sketch opens, after a restart.
// Home does not wait for the colouring's encode and write. With the writer held back (a slow
// encode, a slow disk), home has already shown the detail view with the new colouring from memory
// while nothing is written; whatever ends the app next, a quit or a pause to the background, writes
// it before the app goes.
TEST_F(AppFlow, HomeDoesNotWaitForTheWriteAndWhatEndsTheAppRightAfterStoresIt) {
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"quit",
         [&] {
             engine().quit();
             step();
         }},
        {"pause", [&] { engine().setPaused(true); }},
    };
    int slot = 0;  // a sketch of its own for each way
    for (const auto& [way, end] : ends) {
        SCOPED_TRACE(way);
        launch();
        startToGrid();
        tap("Slot" + std::to_string(slot));
        playFromDetail();
        const cb::Vec2 px = regionPixel(slot + 1);
        G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
        G_Data::Instance().nSelectColor = 5;
        tapWorld(paperToWorld(px));
        const cb::Rgba8 painted = ctr<PlayMgr>("PlayScreen").txPaper->getPixel32(int(px.x), int(px.y));
        ASSERT_NE(painted, (cb::Rgba8{255, 255, 255, 255}));

        struct Release {
            ~Release() { PaperWriter::Instance().HoldForTest(false); }
        } release;
        PaperWriter::Instance().HoldForTest(true);
        const int before = G_SaveCtr::Instance().filesWritten();
        tap("PlayHome");
        step(3);
        // Home waiting would have released the writer and finished the job.
        EXPECT_TRUE(PaperWriter::Instance().Busy()) << "home waited for the write";
        EXPECT_EQ(G_SaveCtr::Instance().filesWritten(), before);
        EXPECT_FALSE(fs::exists(saveFile(slot)));
        ASSERT_TRUE(isActive("SelectSketch"));
        EXPECT_EQ(select().txDetail->getPixel32(int(px.x), int(px.y)), painted) << "the detail view shows the paper";

        end();
        EXPECT_FALSE(PaperWriter::Instance().Busy());
        ASSERT_TRUE(fs::exists(saveFile(slot))) << "the colouring was not stored";
        const auto info = G_SaveCtr::BinaryDeserialize<Sketch_Info>(saveFile(slot).string());
        ASSERT_TRUE(info.txbyte);
        cb::Texture stored(0, 0);
        ASSERT_TRUE(stored.loadPng(*info.txbyte));
        EXPECT_EQ(stored.getPixel32(int(px.x), int(px.y)), painted);
        EXPECT_TRUE(fs::exists(work() / "SaveData" / HistoryCtr::HistoryFileName(slot))) << "its history";
        ++slot;
    }
}

TEST_F(AppFlow, TheBinIsUndoneTheNextTimeTheSketchOpens) {
    const cb::Vec2 px = colourSketch4();
    const cb::Rgba8 painted = select().txList[3]->getPixel32(int(px.x), int(px.y));
    tap("DetailBin");
    tap("ClearConfirm");
    ASSERT_TRUE(fs::exists(work() / "SaveData" / "Sketch003.undo"));

    launch();
    G_Data::Instance().bLockSketch[3] = false;
    startToGrid();
    tap("Slot3");
    playFromDetail();
    auto& menu = ctr<Play_MenuCtr>("Menu");
    auto& play = ctr<PlayMgr>("PlayScreen");
    EXPECT_EQ(play.txPaper->getPixel32(int(px.x), int(px.y)), (cb::Rgba8{255, 255, 255, 255}));
    step();
    EXPECT_TRUE(menu.btUndo->interactable());
    EXPECT_FALSE(menu.btRedo->interactable());

    tap("PlayUndo");  // the bin
    EXPECT_EQ(play.txPaper->getPixel32(int(px.x), int(px.y)), painted);
    EXPECT_TRUE(menu.btRedo->interactable());
    tap("PlayUndo");  // the fill
    EXPECT_EQ(play.txPaper->getPixel32(int(px.x), int(px.y)), (cb::Rgba8{255, 255, 255, 255}));
    EXPECT_FALSE(menu.btUndo->interactable());
    tap("PlayUndo");  // greyed: nothing happens
    tap("PlayRedo");
    EXPECT_EQ(play.txPaper->getPixel32(int(px.x), int(px.y)), painted);
    tap("PlayHome");
    untilWritten();
    EXPECT_EQ(select().txList[3]->getPixel32(int(px.x), int(px.y)), painted);
}
