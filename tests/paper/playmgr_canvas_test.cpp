// The canvas: opening a stored colouring, paper coordinates, clearing, and storing on the way out.
#include <gtest/gtest.h>

#include "paper/PaperTestSupport.h"

using namespace papertest;

class CanvasTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        Map m(kW, kH);
        m.rect(800, 0, 805, kH - 1);
        writeSketch(m, 1);
        writeSketch(m, 2);
        buildScreen();
    }
    std::optional<std::vector<uint8_t>>& stored(int index) {
        return G_Data::Instance().arrSketch[size_t(index)].txbyte;
    }
};

TEST_F(CanvasTest, OpensWhiteOrTheStoredColouring) {
    openSketch(1);
    EXPECT_TRUE(painted().empty()) << "a sketch never coloured opens white";
    EXPECT_EQ(pm_->riPaper->texture(), pm_->txPaper);
    ASSERT_NE(pm_->riLine->texture(), nullptr);

    cb::Texture colouring(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) colouring.setPixel32(x, y, {uint8_t(x), uint8_t(y), 7, uint8_t(255 - (x & 1))});
    stored(1) = colouring.encodePng();
    openSketch(2);
    ASSERT_EQ(pm_->txPaper->width(), kW);
    EXPECT_TRUE(std::equal(colouring.pixels().begin(), colouring.pixels().end(), pm_->txPaper->pixels().begin()));
}

// Stored bytes that are no paper-sized PNG open as white paper of the paper's size.
TEST_F(CanvasTest, UnusableStoredBytesOpenWhitePaper) {
    cb::Texture small(100, 60);
    small.fill32(kBlack);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"not a PNG", {1, 2, 3, 4, 5}},
        {"empty", {}},
        {"a PNG of another size", small.encodePng()},
        {"a truncated PNG",
         [] {
             cb::Texture t(kW, kH);
             t.fill32(kBlack);
             auto b = t.encodePng();
             b.resize(b.size() / 2);
             return b;
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Colour the paper first so a white result is the open's doing.
        if (pm_->txPaper) pm_->txPaper->fill32(kBlack);
        stored(0) = bytes;
        log_.clear();
        openSketch(1);
        EXPECT_EQ(pm_->txPaper->width(), kW);
        EXPECT_EQ(pm_->txPaper->height(), kH);
        EXPECT_TRUE(painted().empty());
        EXPECT_FALSE(log_.empty()) << "the unusable colouring is reported";
    }
}

TEST_F(CanvasTest, PaperCoordinatesFollowTheLayerPositionAndScale) {
    openSketch(1);
    auto& t = pm_->riPaper->transform();
    t.setPosition({120, -40, 0});
    EXPECT_EQ(pm_->GetPaperByPoint({120, -40}), (cb::Vec2{806.5f, 521.0f}));
    t.setLocalScale({2, 2, 1});
    EXPECT_EQ(pm_->GetPaperByPoint({220, -40}), (cb::Vec2{856.5f, 521.0f}));
    EXPECT_EQ(pm_->GetPaperByPoint({120, -1140}), (cb::Vec2{806.5f, -29.0f})) << "not clamped to the paper";
}

TEST_F(CanvasTest, LeavingPausingAndClearingStoreTheColouring) {
    // Before any sketch, leaving stores nothing.
    play_->setActive(true);
    play_->setActive(false);
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(stored(i).has_value());

    openSketch(1);
    pm_->txPaper->setPixel32(10, 10, kBlack);
    play_->setActive(false);
    ASSERT_TRUE(stored(0).has_value());
    cb::Texture back(1, 1);
    ASSERT_TRUE(back.loadPng(*stored(0)));
    EXPECT_EQ(back.getPixel32(10, 10), kBlack);

    // Pausing the app stores too (a paused phone app may be ended without another call).
    openSketch(1);
    EXPECT_EQ(pm_->txPaper->getPixel32(10, 10), kBlack) << "reopened from the stored colouring";
    pm_->txPaper->setPixel32(20, 20, kBlack);
    engine_->setPaused(true);
    ASSERT_TRUE(back.loadPng(*stored(0)));
    EXPECT_EQ(back.getPixel32(20, 20), kBlack);
    engine_->setPaused(false);

    // Clearing makes the paper white and opens a new brush window; leaving stores the white paper.
    pm_->bReDrawCtr[42] = 1;
    pm_->nReDrawCtrCount = 7;
    pm_->DoClear_Paper();
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(pm_->bReDrawCtr[42], 0);
    EXPECT_EQ(pm_->nReDrawCtrCount, 0);
    play_->setActive(false);
    openSketch(1);
    EXPECT_TRUE(painted().empty());
    EXPECT_TRUE(fs::is_regular_file(work_.path() / "SaveData" / "Sketch000.df"));
}

TEST_F(CanvasTest, HomeStoresShowsTheSelectionScreenAndLeaves) {
    openSketch(1);
    pm_->txPaper->setPixel32(5, 5, kBlack);
    pm_->OnClick_Home();
    EXPECT_TRUE(select_->activeSelf());
    EXPECT_EQ(home_->nReturns, 1) << "the selection screen reopens the sketch's detail view";
    EXPECT_FALSE(play_->activeSelf());
    // Home hands the save to the writer; the next read of the store waits for it.
    G_SaveCtr::WaitForWriter();
    ASSERT_TRUE(stored(0).has_value());
    EXPECT_TRUE(fs::is_regular_file(work_.path() / "SaveData" / "Sketch000.df"));
}
