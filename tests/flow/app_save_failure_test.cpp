// Stores that cannot be written. Whatever a save, a clear or an unlock put in memory stays there
// while the app runs: Start does not reload a stale file over it, and the next save of any file
// writes it, so a restart finds it. The balloon names a cause that stays in the way and promises
// a later save only where one is tried.
#include <gtest/gtest.h>

#include <functional>

#include "paper/PlayMgr.h"
#include "screens/AppTestSupport.h"
#include "core/ScreenText.h"
#include "store/AtomicFile.h"
#include "store/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What the user did whose save fails.
struct Action {
    const char* name;
    const char* file;  // the file it writes
};
const Action kActions[] = {{"colour and go home", "Sketch000.df"},
                           {"clear a coloured sketch", "Sketch001.df"},
                           {"unlock a sketch", "Sketch_Lock.df"}};

// Why the store refuses the write, how it stops, and what the balloon then says.
struct Cause {
    const char* name;
    std::function<void(const fs::path&saveData, const char*file)> jam, mend;
    std::function<std::string(const char* file)> message;
};
const Cause kCauses[] = {
    {"a file in the folder's place",
     [](const fs::path& dir, const char*) {
         fs::remove_all(dir);
         std::ofstream(dir) << "in the way";
     },
     [](const fs::path& dir, const char*) {
         fs::remove(dir);
         fs::create_directory(dir);
     },
     [](const char*) {
         return std::string("Cannot save: SaveData is a file, not a folder. Move it and it saves next time");
     }},
    {"a folder in the file's place",
     [](const fs::path& dir, const char* file) {
         fs::remove(dir / file);
         fs::create_directories(dir / file / "inside");
     },
     [](const fs::path& dir, const char* file) { fs::remove_all(dir / file); },
     [](const char* file) {
         return "Cannot save: a folder named " + std::string(file) + " is in the way. Move it and it saves next time";
     }},
    {"a full disk",
     [](const fs::path&, const char* file) {
         store::AtomicFile::failNextForTest(store::AtomicFile::Step::Write, ENOSPC, file);
     },
     [](const fs::path&, const char*) {}, [](const char*) { return std::string(ScreenText::SaveFailed()); }},
};

class SaveFailure : public apptest::AppFixture {
protected:
    void TearDown() override {
        store::AtomicFile::failNextForTest(std::nullopt);
        AppFixture::TearDown();
    }
    fs::path saveData() const { return work() / "SaveData"; }
    std::vector<uint8_t> whitePaper() {
        cb::Texture t(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
        t.fill32({255, 255, 255, 255});
        return t.encodePng();
    }
    // Back to the title and through Start, which reloads the store.
    void restartFromTitle() {
        for (int i = 0; i < 3 && !isActive("StartButton"); ++i) {
            back();
            step(40);
        }
        ASSERT_TRUE(isActive("StartButton"));
        startToGrid();
    }
};

TEST_F(SaveFailure, MemoryOutlivesEveryFailedWriteAndTheNextSaveStoresIt) {
    // Sketch 2 was coloured in an earlier session.
    const auto earlier = storetest::smallPng(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT, 40);
    for (const Cause& cause : kCauses) {
        for (const Action& action : kActions) {
            SCOPED_TRACE(std::string(cause.name) + ", " + action.name);
            fs::remove_all(saveData());
            fs::create_directory(saveData());
            G_Data::Instance().arrSketch[1].txbyte = earlier;
            G_SaveCtr::Instance().SavePaper(1);
            launch();
            startToGrid();

            std::vector<uint8_t> expected;
            const std::string which = action.file;
            if (which == "Sketch000.df") {
                tap("Slot0");
                playFromDetail();
                PlayMgr& play = ctr<PlayMgr>("PlayScreen");
                play.txPaper->setPixel32(100, 100, {200, 10, 10, 255});
                expected = play.txPaper->encodePng();
                cause.jam(saveData(), action.file);
                tap("PlayHome");
                untilWritten();  // the failure is told when the writer's result comes back
                EXPECT_TRUE(isActive("SelectSketch")) << "navigation stopped at the failed save";
            } else if (which == "Sketch001.df") {
                tap("Slot1");
                cause.jam(saveData(), action.file);
                tap("DetailBin");
                tap("ClearConfirm");
                expected = whitePaper();
                EXPECT_FALSE(isActive("ClearConfirm"));
            } else {
                tap("Lock4");  // no advert network in tests: the lock records the sketch
                step(10);
                cause.jam(saveData(), action.file);
                G_Data::Instance().bAdSuccess = true;  // the reward of a watched video
                step();
                EXPECT_FALSE(isActive("Lock4"));
            }
            EXPECT_EQ(balloonText(), cause.message(action.file));

            // Start reloads the store: what memory holds and no file has stored stays.
            restartFromTitle();
            auto& data = G_Data::Instance();
            if (which == "Sketch_Lock.df") {
                EXPECT_FALSE(data.bLockSketch[4]) << "the unlock was undone by the reload";
                EXPECT_FALSE(isActive("Lock4"));
            } else {
                const size_t index = which == "Sketch000.df" ? 0 : 1;
                ASSERT_TRUE(data.arrSketch[index].txbyte);
                EXPECT_EQ(*data.arrSketch[index].txbyte, expected) << "the reload replaced memory by a stale file";
            }

            // Mended, the next save of another file stores it too; a new start finds it.
            cause.mend(saveData(), action.file);
            tap("Slot2");
            tap("DetailBin");
            tap("ClearConfirm");
            EXPECT_FALSE(G_SaveCtr::Instance().HasPending());
            EXPECT_TRUE(fs::is_regular_file(saveData() / action.file));
            launch();
            startToGrid();
            if (which == "Sketch_Lock.df") {
                EXPECT_FALSE(isActive("Lock4"));
            } else {
                const size_t index = which == "Sketch000.df" ? 0 : 1;
                ASSERT_TRUE(G_Data::Instance().arrSketch[index].txbyte);
                EXPECT_EQ(*G_Data::Instance().arrSketch[index].txbyte, expected);
            }
        }
    }
}

// A save that cannot be written is tried again at quit, when memory is about to go.
TEST_F(SaveFailure, QuitStoresWhatIsStillPending) {
    startToGrid();
    tap("Lock4");
    step(10);
    fs::remove_all(saveData());
    std::ofstream(saveData()) << "in the way";
    G_Data::Instance().bAdSuccess = true;
    step();
    ASSERT_TRUE(G_SaveCtr::Instance().HasPending());
    fs::remove(saveData());
    engine().quit();
    step();
    EXPECT_FALSE(G_SaveCtr::Instance().HasPending());
    launch();
    startToGrid();
    EXPECT_FALSE(isActive("Lock4"));
}

}  // namespace
