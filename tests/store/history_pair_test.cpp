// A colouring and its undo history are written as a pair: the history goes to ".new" before the
// colouring replaces its file, and to its own name after. Whatever moment a kill comes at, the
// next reading finds a colouring with the history that ends in it.
#include <fstream>

#include "core/G_Data.h"
#include "store/AtomicFile.h"
#include "store/HistoryCtr.h"
#include "store/StoreFixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> historyEndingIn(const std::vector<uint8_t>& png) {
    SketchHistory h;
    h.nPictureHash = SketchHistory::Hash64(png);
    return h.Encode();
}

uint64_t hashOfFile(const fs::path& undo) {
    return SketchHistory::Decode(storetest::readFile(undo), G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT,
                                 size_t(64) << 20)
        .nPictureHash;
}

}  // namespace

class HistoryPair : public StoreFixture {
protected:
    fs::path undo() const { return saveDir() / HistoryCtr::HistoryFileName(0); }
    fs::path next() const { return fs::path(undo().string() + HistoryCtr::kNextSuffix); }
    void writeColouring(const std::vector<uint8_t>& png) {
        Sketch_Info info;
        info.txbyte = png;
        G_SaveCtr::BinarySerialize(info, fileOf(0).string());
    }
    const std::vector<uint8_t> oldPng = storetest::smallPng(8, 6, 10);
    const std::vector<uint8_t> newPng = storetest::smallPng(8, 6, 200);
};

TEST_F(HistoryPair, AWriteCutShortIsFinishedOrUndoneAtTheNextReading) {
    struct Case {
        const char* name;
        bool colouringReplaced;        // the kill came after the colouring's rename
        std::vector<uint8_t> waiting;  // what ".new" holds
        uint64_t expectHash;
    };
    const Case cases[] = {
        {"killed after the colouring was replaced", true, historyEndingIn(newPng), SketchHistory::Hash64(newPng)},
        {"killed before the colouring was replaced", false, historyEndingIn(newPng), SketchHistory::Hash64(oldPng)},
        {"a waiting history cut short", false, {'C', 'B', 'U'}, SketchHistory::Hash64(oldPng)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storetest::resetStoreState();
        fs::remove_all(saveDir());
        fs::create_directories(saveDir());
        writeColouring(c.colouringReplaced ? newPng : oldPng);
        storetest::writeFile(undo(), historyEndingIn(oldPng));
        storetest::writeFile(next(), c.waiting);

        G_SaveCtr::Instance().Load_File();
        const SketchHistory& h = HistoryCtr::Instance().Open(0);
        EXPECT_EQ(h.nPictureHash, c.expectHash);
        EXPECT_FALSE(fs::exists(undo().string() + ".bad")) << "a history that belongs was set aside";
        EXPECT_EQ(hashOfFile(undo()), c.expectHash);
    }
}

TEST_F(HistoryPair, AColouringThatFailsLeavesTheOldPairAndAHistoryThatFailsStillStoresTheColouring) {
    auto& data = G_Data::Instance();
    HistoryCtr::Instance().Open(0);
    data.arrSketch[0].txbyte = oldPng;
    G_SaveCtr::Instance().SavePaper(0);
    ASSERT_EQ(hashOfFile(undo()), SketchHistory::Hash64(oldPng));

    // The colouring's write fails: the old pair stands (the history that waited for the new
    // colouring ends in a picture that was never stored).
    data.arrSketch[0].txbyte = newPng;
    store::AtomicFile::failNextForTest(store::AtomicFile::Step::Rename, EIO, G_SaveCtr::SketchFileName(0));
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(0), StoreError);
    EXPECT_EQ(hashOfFile(next()), SketchHistory::Hash64(newPng));
    EXPECT_EQ(*G_SaveCtr::BinaryDeserialize<Sketch_Info>(fileOf(0).string()).txbyte, oldPng);
    EXPECT_EQ(hashOfFile(undo()), SketchHistory::Hash64(oldPng));
    EXPECT_TRUE(G_SaveCtr::Instance().HasPending());

    // The history's write fails: the colouring is stored all the same, the history next time.
    store::AtomicFile::failNextForTest(store::AtomicFile::Step::Write, ENOSPC,
                                       HistoryCtr::HistoryFileName(0) + HistoryCtr::kNextSuffix);
    G_SaveCtr::Instance().SavePaper(0);
    EXPECT_EQ(*G_SaveCtr::BinaryDeserialize<Sketch_Info>(fileOf(0).string()).txbyte, newPng);
    EXPECT_EQ(hashOfFile(undo()), SketchHistory::Hash64(oldPng));
    EXPECT_TRUE(HistoryCtr::Instance().IsDirty(0));
    G_SaveCtr::Instance().SavePaper(0);
    EXPECT_EQ(hashOfFile(undo()), SketchHistory::Hash64(newPng));
    EXPECT_TRUE(storetest::tempFilesIn(saveDir()).empty());
}
