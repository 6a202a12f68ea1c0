// The imported pictures' files in the data folder, where something other than the app's own files
// stands in their place or a write or a removal goes wrong: nothing hangs or is read without
// bound, a failed import leaves no file of it, a reused number keeps nothing of the old picture,
// and a removal reaches the storage that outlives the page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/G_Def.h"
#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "library/SketchLibrary.h"
#include "paper/PaperFiles.h"
#include "paper/PlayMgr.h"
#include "render/Resources.h"
#include "os/StorageSync.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "store/StoreError.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A folder where a file of the app's is expected: nothing can replace or remove it.
void blockWithFolder(const std::string& path) {
    fs::create_directories(path);
    std::ofstream(path + "/inside") << "x";
}

}  // namespace

// A pipe in place of a record, a colouring or a picture would block the reader for ever; a
// colouring larger than any the store keeps is not read whole. Neither is an import's file.
TEST(ImportedFiles, PipesAndHugeFilesInTheirPlaceAreNotReadAndDoNotHang) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    ASSERT_EQ(ImportJob::ImportPicture(folder, "one", importfix::drawing()), 1);
    ASSERT_EQ(ImportJob::ImportPicture(folder, "two", importfix::drawing()), 2);

    // Import 1's record is a pipe: it is not listed (and listing returns).
    fs::remove(folder + ImportedSketches::RecordFileName(1));
    ASSERT_EQ(::mkfifo((folder + ImportedSketches::RecordFileName(1)).c_str(), 0600), 0);
    const auto list = ImportedSketches::List(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].nNumber, 2);

    // Import 2's colouring is a pipe, then a file of 80 MB: no colouring either time.
    ASSERT_EQ(::mkfifo((folder + ImportedSketches::ColouringFileName(2)).c_str(), 0600), 0);
    EXPECT_FALSE(ImportedSketches::ReadColouring(folder, 2));
    fs::remove(folder + ImportedSketches::ColouringFileName(2));
    { std::ofstream(folder + ImportedSketches::ColouringFileName(2)) << "x"; }
    fs::resize_file(folder + ImportedSketches::ColouringFileName(2), uint64_t(80) << 20);
    EXPECT_FALSE(ImportedSketches::ReadColouring(folder, 2));

    // Import 2's line art is a pipe: the play screen's and the selection screen's reader refuse it.
    fs::remove(folder + ImportedSketches::LineFileName(2));
    ASSERT_EQ(::mkfifo((folder + ImportedSketches::LineFileName(2)).c_str(), 0600), 0);
    const std::string before = G_SaveCtr::Instance().t_FilePath;
    G_SaveCtr::Instance().t_FilePath = folder;
    EXPECT_THROW(SketchLibrary::ReadPicture(SketchRef::Own(2), SketchLibrary::Picture::Line), cb::ResourceError);
    G_SaveCtr::Instance().t_FilePath = before;
}

// A write that fails after the region map is in place (the line art cannot replace what stands
// at its name) ends the import refused, and the region map written for it goes again: a refused
// picture leaves no file behind.
TEST(ImportedFiles, AnImportWhoseLaterWriteFailsLeavesNoFileOfIt) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    blockWithFolder(folder + ImportedSketches::LineFileName(1));
    const auto job = ImportJob::FromPicture(folder, "page.png", importfix::drawing());
    while (job->Step()) {
    }
    EXPECT_TRUE(job->Refused());
    EXPECT_THROW(job->RunToEnd(), StoreError);
    EXPECT_TRUE(ImportedSketches::List(folder).empty());
    EXPECT_FALSE(fs::exists(folder + ImportedSketches::MapFileName(1)));
    EXPECT_FALSE(fs::exists(folder + ImportedSketches::RecordFileName(1)));
}

// A number taken again keeps nothing of the picture that had it: its colouring and its undo
// history go before the new files are written; where one of them cannot go, the import is refused
// (the old colouring would otherwise show on the new picture) and nothing of it is listed.
TEST(ImportedFiles, AReusedNumberKeepsNoColouringOrHistoryOfTheOldPicture) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    const int number = G_Def::MAX::SKETCH + 1;
    const std::string history = HistoryCtr::HistoryFileName(number - 1);
    // What a removal cut short leaves: the colouring and the history, without the record.
    std::ofstream(folder + ImportedSketches::ColouringFileName(1)) << "old colouring";
    std::ofstream(folder + history) << "old history";
    ASSERT_EQ(ImportJob::ImportPicture(folder, "new", importfix::drawing()), 1);
    EXPECT_FALSE(fs::exists(folder + ImportedSketches::ColouringFileName(1)));
    EXPECT_FALSE(fs::exists(folder + history));

    // A leftover that cannot go refuses the import, with the store's reason.
    ASSERT_TRUE(ImportedSketches::Remove(folder, 1));
    blockWithFolder(folder + ImportedSketches::ColouringFileName(1));
    EXPECT_THROW(ImportJob::ImportPicture(folder, "newer", importfix::drawing()), StoreError);
    EXPECT_TRUE(ImportedSketches::List(folder).empty());
    EXPECT_FALSE(fs::exists(folder + ImportedSketches::MapFileName(1)));
}

// Where the folder is a working copy (a browser keeps it in IndexedDB), a removal is carried on
// to the lasting copy like a write, or the removed picture would come back at the next start.
TEST(ImportedFiles, ARemovalReachesTheLastingCopyOfTheFolder) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    ASSERT_EQ(ImportJob::ImportPicture(folder, "one", importfix::drawing()), 1);
    std::vector<std::string> flushed;
    cb::StorageSync::setFlusher([&](const std::string& p) { flushed.push_back(p); });
    const bool removed = ImportedSketches::Remove(folder, 1);
    cb::StorageSync::setFlusher({});
    EXPECT_TRUE(removed);
    EXPECT_FALSE(flushed.empty()) << "nothing told the lasting copy of the removal";
    EXPECT_TRUE(ImportedSketches::List(folder).empty());
}

// A record that is a file but no record (garbage, empty, cut short, larger than any record) keeps
// nothing listed; read with the folder owned, it is kept aside with its number's other files, as
// the store keeps unreadable files aside: the number is free again, and every byte is still there.
TEST(ImportedFiles, ADamagedRecordIsKeptAsideAndItsNumberFreed) {
    const std::string damage[] = {"not json at all", "", "{\"strName\": \"cut", std::string(70 * 1024, '{')};
    for (const std::string& bytes : damage) {
        cbtest::TempDir dir("cbimportfiles");
        const std::string folder = dir.str() + "/";
        ASSERT_EQ(ImportJob::ImportPicture(folder, "one", importfix::drawing()), 1);
        ASSERT_EQ(ImportJob::ImportPicture(folder, "two", importfix::drawing()), 2);
        std::ofstream(folder + ImportedSketches::ColouringFileName(1)) << "colouring of one";
        std::ofstream(folder + ImportedSketches::RecordFileName(1), std::ios::trunc) << bytes;

        // Read without the folder owned: listed without it, nothing moved, the number still taken.
        ASSERT_EQ(ImportedSketches::List(folder).size(), 1u);
        EXPECT_TRUE(fs::exists(folder + ImportedSketches::RecordFileName(1)));
        EXPECT_EQ(ImportedSketches::FreeNumber(folder), 3);

        const auto list = ImportedSketches::List(folder, /*setAsideDamaged=*/true);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].nNumber, 2);
        std::vector<std::string> aside;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Picture001", 0) == 0) aside.push_back(name);
        }
        std::sort(aside.begin(), aside.end());
        ASSERT_EQ(aside.size(), 4u) << "record, both pictures and the colouring, renamed";
        for (const std::string& name : aside) EXPECT_NE(name.find(".unreadable-"), std::string::npos) << name;
        std::ifstream record(folder + aside[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), bytes) << "kept whole";

        // The number is free: a new import takes it, and shows without the old colouring.
        ASSERT_EQ(ImportJob::ImportPicture(folder, "three", importfix::drawing()), 1);
        ASSERT_EQ(ImportedSketches::List(folder, true).size(), 2u);
        EXPECT_FALSE(ImportedSketches::ReadColouring(folder, 1));
    }

    // A pipe in a record's place is not a file of ours to move: it stays, and listing returns.
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    ASSERT_EQ(::mkfifo((folder + ImportedSketches::RecordFileName(1)).c_str(), 0600), 0);
    EXPECT_TRUE(ImportedSketches::List(folder, true).empty());
    EXPECT_TRUE(fs::is_fifo(folder + ImportedSketches::RecordFileName(1)));
}
