// Stores that cannot be written: leaving the play screen, clearing and unlocking show a short
// message, the app goes on, the colouring stays in memory and the next save writes it.
#include <gtest/gtest.h>

#include "screens/AppTestSupport.h"
#include "core/ScreenText.h"

namespace {

namespace fs = std::filesystem;

class SaveFailure : public apptest::AppFixture {
protected:
    // A file where the store folder should be: every write fails.
    void breakStore() {
        fs::remove_all(work() / "SaveData");
        std::ofstream(work() / "SaveData") << "in the way";
    }
    void mendStore() {
        fs::remove(work() / "SaveData");
        fs::create_directory(work() / "SaveData");
    }
};

TEST_F(SaveFailure, LeavingThePlayScreenReportsAndTheNextSaveWrites) {
    startToGrid();
    breakStore();
    tap("Slot0");
    playFromDetail();
    tap("PlayHome");
    step();
    EXPECT_EQ(balloonText(), ScreenText::SaveFailed());
    EXPECT_TRUE(isActive("SelectSketch")) << "navigation stopped at the failed save";
    ASSERT_TRUE(G_Data::Instance().arrSketch[0].txbyte) << "the colouring left memory";
    const auto inMemory = *G_Data::Instance().arrSketch[0].txbyte;

    mendStore();
    playFromDetail();
    tap("PlayHome");
    step();
    ASSERT_TRUE(fs::exists(saveFile(0)));
    EXPECT_EQ(*G_SaveCtr::BinaryDeserialize<Sketch_Info>(saveFile(0).string()).txbyte, inMemory);
}

TEST_F(SaveFailure, ClearingReportsAndKeepsTheWhitePictureInMemory) {
    startToGrid();
    tap("Slot1");
    breakStore();
    tap("DetailBin");
    tap("ClearConfirm");
    EXPECT_EQ(balloonText(), ScreenText::SaveFailed());
    EXPECT_FALSE(isActive("ClearConfirm"));
    EXPECT_TRUE(isActive("SelectSketch"));
    ASSERT_TRUE(G_Data::Instance().arrSketch[1].txbyte);
    EXPECT_FALSE(fs::exists(saveFile(1)));

    mendStore();
    tap("DetailBin");
    tap("ClearConfirm");
    EXPECT_TRUE(fs::exists(saveFile(1)));
}

TEST_F(SaveFailure, UnlockReportsAndStillOpensTheSketch) {
    startToGrid();
    ASSERT_TRUE(isActive("Lock4"));
    tap("Lock4");  // no advert network in tests: the lock records the sketch, no video plays
    step(10);
    EXPECT_EQ(select().nSelectIndex, 4);
    EXPECT_TRUE(isActive("Lock4"));
    breakStore();
    G_Data::Instance().bAdSuccess = true;  // the reward of a watched video
    step();
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
    EXPECT_FALSE(G_Data::Instance().bLockSketch[4]);
    EXPECT_FALSE(isActive("Lock4"));
    EXPECT_EQ(balloonText(), ScreenText::SaveFailed());

    // With a working store the unlock is written and survives a restart.
    mendStore();
    tap("Lock5");
    step(10);
    G_Data::Instance().bAdSuccess = true;
    step();
    ASSERT_TRUE(fs::exists(work() / "SaveData" / G_SaveCtr::kLockFileName));
    launch();
    startToGrid();
    EXPECT_FALSE(isActive("Lock4"));
    EXPECT_FALSE(isActive("Lock5"));
    EXPECT_TRUE(isActive("Lock3"));
}

}  // namespace
