#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os/StorageSync.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"
#include "store/StoreTestSupport.h"

using store::AtomicFile;
using storetest::readFile;

TEST(AtomicFile, WritesThePiecesInOrderAndReplacesTheOldFile) {
    storetest::TempDir dir;
    const auto path = dir.path() / "f.df";
    storetest::writeFile(path, std::vector<uint8_t>(5000, 9));
    const std::vector<uint8_t> a{1, 2}, b{}, c{3};
    const std::span<const uint8_t> parts[] = {a, b, c};
    AtomicFile::write(path.string(), parts);
    EXPECT_EQ(readFile(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(storetest::tempFilesIn(dir.path()).empty());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(
        st.st_mode & 0777, 0666u & ~[] {
            mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }());
}

TEST(AtomicFile, AMissingFolderIsAnErrorNamingTheFile) {
    storetest::TempDir dir;
    const auto path = (dir.path() / "no" / "f.df").string();
    try {
        AtomicFile::write(path, std::vector<uint8_t>{1});
        FAIL();
    } catch (const StoreError& e) {
        // The error carries the path the caller asked for, not that of a temporary file.
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
}

TEST(AtomicFile, LeftoversOfOtherNamesAndMissingFoldersAreLeftAlone) {
    storetest::TempDir dir;
    EXPECT_EQ(AtomicFile::removeLeftovers((dir.path() / "none").string(), {"a.df"}), 0);
    storetest::writeFile(dir.path() / "a.df.tmp.1.2", {1});
    storetest::writeFile(dir.path() / "b.df.tmp.1.2", {1});
    EXPECT_EQ(AtomicFile::removeLeftovers(dir.str(), {"a.df"}), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "b.df.tmp.1.2"));
    EXPECT_EQ(AtomicFile::tempPrefix("Sketch000.df"), "Sketch000.df.tmp.");
}

// Where the files are a working copy of lasting storage elsewhere (a browser's IndexedDB), every
// replaced file is handed on once it is in place, and a failed write hands on nothing.
TEST(AtomicFile, AReplacedFileIsHandedToTheStorageFlusherOnceInPlace) {
    storetest::TempDir dir;
    const auto path = (dir.path() / "f.df").string();
    std::vector<std::string> flushed;
    bool wasInPlace = false;
    cb::StorageSync::setFlusher([&](const std::string& p) {
        flushed.push_back(p);
        // Reading the file inside the callback proves that the new content is already there when
        // the flusher runs.
        wasInPlace = readFile(p) == std::vector<uint8_t>{7};
    });
    AtomicFile::write(path, std::vector<uint8_t>{7});
    EXPECT_EQ(flushed, std::vector<std::string>{path});
    EXPECT_TRUE(wasInPlace);

    AtomicFile::failNextForTest(AtomicFile::Step::Rename);
    EXPECT_THROW(AtomicFile::write(path, std::vector<uint8_t>{8}), StoreError);
    EXPECT_EQ(flushed.size(), 1u);
    // The flusher captures this test's locals by reference, so it must be removed before they go
    // out of scope.
    cb::StorageSync::setFlusher({});
}
