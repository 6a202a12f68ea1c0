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
#include "import/Import_Job.h"
#include "library/Imported_Sketches.h"
#include "library/SketchLibrary.h"
#include "paper/Paper_Files.h"
#include "paper/PlayMgr.h"
#include "render/Resources.h"
#include "os/StorageSync.h"
#include "store/G_HistoryCtr.h"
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
    ASSERT_EQ(Import_Job::ImportPicture(folder, "one", importfix::drawing()), 1);
    ASSERT_EQ(Import_Job::ImportPicture(folder, "two", importfix::drawing()), 2);

    // Import 1's record is a pipe: it is not listed (and listing returns).
    fs::remove(folder + Imported_Sketches::RecordFileName(1));
    ASSERT_EQ(::mkfifo((folder + Imported_Sketches::RecordFileName(1)).c_str(), 0600), 0);
    const auto list = Imported_Sketches::List(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].nNumber, 2);

    // Import 2's colouring is a pipe, then a file of 80 MB: no colouring either time.
    ASSERT_EQ(::mkfifo((folder + Imported_Sketches::ColouringFileName(2)).c_str(), 0600), 0);
    EXPECT_FALSE(Imported_Sketches::ReadColouring(folder, 2));
    fs::remove(folder + Imported_Sketches::ColouringFileName(2));
    { std::ofstream(folder + Imported_Sketches::ColouringFileName(2)) << "x"; }
    fs::resize_file(folder + Imported_Sketches::ColouringFileName(2), uint64_t(80) << 20);
    EXPECT_FALSE(Imported_Sketches::ReadColouring(folder, 2));

    // Import 2's line art is a pipe: the play screen's and the selection screen's reader refuse it.
    fs::remove(folder + Imported_Sketches::LineFileName(2));
    ASSERT_EQ(::mkfifo((folder + Imported_Sketches::LineFileName(2)).c_str(), 0600), 0);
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
    blockWithFolder(folder + Imported_Sketches::LineFileName(1));
    const auto job = Import_Job::FromPicture(folder, "page.png", importfix::drawing());
    while (job->Step()) {
    }
    EXPECT_TRUE(job->Refused());
    EXPECT_THROW(job->RunToEnd(), StoreError);
    EXPECT_TRUE(Imported_Sketches::List(folder).empty());
    EXPECT_FALSE(fs::exists(folder + Imported_Sketches::MapFileName(1)));
    EXPECT_FALSE(fs::exists(folder + Imported_Sketches::RecordFileName(1)));
}

// A number taken again keeps nothing of the picture that had it: its colouring and its undo
// history go before the new files are written; where one of them cannot go, the import is refused
// (the old colouring would otherwise show on the new picture) and nothing of it is listed.
TEST(ImportedFiles, AReusedNumberKeepsNoColouringOrHistoryOfTheOldPicture) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    const int number = G_Def::MAX::SKETCH + 1;
    const std::string history = G_HistoryCtr::HistoryFileName(number - 1);
    // What a removal cut short leaves: the colouring and the history, without the record.
    std::ofstream(folder + Imported_Sketches::ColouringFileName(1)) << "old colouring";
    std::ofstream(folder + history) << "old history";
    ASSERT_EQ(Import_Job::ImportPicture(folder, "new", importfix::drawing()), 1);
    EXPECT_FALSE(fs::exists(folder + Imported_Sketches::ColouringFileName(1)));
    EXPECT_FALSE(fs::exists(folder + history));

    // A leftover that cannot go refuses the import, with the store's reason.
    ASSERT_TRUE(Imported_Sketches::Remove(folder, 1));
    blockWithFolder(folder + Imported_Sketches::ColouringFileName(1));
    EXPECT_THROW(Import_Job::ImportPicture(folder, "newer", importfix::drawing()), StoreError);
    EXPECT_TRUE(Imported_Sketches::List(folder).empty());
    EXPECT_FALSE(fs::exists(folder + Imported_Sketches::MapFileName(1)));
}

// Where the folder is a working copy (a browser keeps it in IndexedDB), a removal is carried on
// to the lasting copy like a write, or the removed picture would come back at the next start.
TEST(ImportedFiles, ARemovalReachesTheLastingCopyOfTheFolder) {
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    ASSERT_EQ(Import_Job::ImportPicture(folder, "one", importfix::drawing()), 1);
    std::vector<std::string> flushed;
    cb::StorageSync::setFlusher([&](const std::string& p) { flushed.push_back(p); });
    const bool removed = Imported_Sketches::Remove(folder, 1);
    cb::StorageSync::setFlusher({});
    EXPECT_TRUE(removed);
    EXPECT_FALSE(flushed.empty()) << "nothing told the lasting copy of the removal";
    EXPECT_TRUE(Imported_Sketches::List(folder).empty());
}

// A record that is a file but no record (garbage, empty, cut short, larger than any record) keeps
// nothing listed; read with the folder owned, it is kept aside with its number's other files, as
// the store keeps unreadable files aside: the number is free again, and every byte is still there.
TEST(ImportedFiles, ADamagedRecordIsKeptAsideAndItsNumberFreed) {
    const std::string damage[] = {"not json at all", "", "{\"strName\": \"cut", std::string(70 * 1024, '{')};
    for (const std::string& bytes : damage) {
        cbtest::TempDir dir("cbimportfiles");
        const std::string folder = dir.str() + "/";
        ASSERT_EQ(Import_Job::ImportPicture(folder, "one", importfix::drawing()), 1);
        ASSERT_EQ(Import_Job::ImportPicture(folder, "two", importfix::drawing()), 2);
        std::ofstream(folder + Imported_Sketches::ColouringFileName(1)) << "colouring of one";
        std::ofstream(folder + Imported_Sketches::RecordFileName(1), std::ios::trunc) << bytes;

        // Read without the folder owned: listed without it, nothing moved, the number still taken.
        ASSERT_EQ(Imported_Sketches::List(folder).size(), 1u);
        EXPECT_TRUE(fs::exists(folder + Imported_Sketches::RecordFileName(1)));
        EXPECT_EQ(Imported_Sketches::FreeNumber(folder), 3);

        const auto list = Imported_Sketches::List(folder, /*setAsideDamaged=*/true);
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
        ASSERT_EQ(Import_Job::ImportPicture(folder, "three", importfix::drawing()), 1);
        ASSERT_EQ(Imported_Sketches::List(folder, true).size(), 2u);
        EXPECT_FALSE(Imported_Sketches::ReadColouring(folder, 1));
    }

    // A pipe in a record's place is not a file of ours to move: it stays, and listing returns.
    cbtest::TempDir dir("cbimportfiles");
    const std::string folder = dir.str() + "/";
    ASSERT_EQ(::mkfifo((folder + Imported_Sketches::RecordFileName(1)).c_str(), 0600), 0);
    EXPECT_TRUE(Imported_Sketches::List(folder, true).empty());
    EXPECT_TRUE(fs::is_fifo(folder + Imported_Sketches::RecordFileName(1)));
}
