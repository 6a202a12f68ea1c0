// The sketch store over real files, including its hardening: atomic replace, folder creation, failed writes, short lock files, oversize records.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/WithoutRoot.h"
#include "store/AtomicFile.h"
#include "store/NrbfReader.h"
#include "store/NrbfWriter.h"
#include "store/StoreFixture.h"

namespace fs = std::filesystem;
using storetest::readFile;
using storetest::smallPng;
using storetest::writeFile;

namespace {
// The lock flags a fresh G_Data is expected to hold: 100 entries, with 0, 1 and 2 false and the
// rest true. Tests in which no lock file could be loaded compare bLockSketch with it.
std::vector<bool> defaultLocks() {
    std::vector<bool> f(100, true);
    f[0] = f[1] = f[2] = false;
    return f;
}
// Looks for a piece of text in the failure messages of the latest load, so a test can ask for a
// file name or a reason without fixing the whole wording. Call it after Load_File and before the
// store is reset.
bool anyFailureMentions(const std::string& word) {
    for (const auto& f : G_SaveCtr::Instance().lastLoadFailures())
        if (f.find(word) != std::string::npos) return true;
    return false;
}
}  // namespace

// The tests share one pattern: set values in G_Data, save them through G_SaveCtr, change the
// memory or the bytes on disk, load, and compare. SavePaper takes its bytes from arrSketch and
// Load_File writes back into the same array, so a test has to overwrite the memory between the
// two, or a load that did nothing would look like a success.
class G_SaveCtrTest : public StoreFixture {};

TEST_F(G_SaveCtrTest, FolderIsSaveDataUnderTheWorkingFolderOffAndroid) {
    // The path is relative, so it is resolved against the process's current folder at each file
    // access.
    EXPECT_EQ(G_SaveCtr::Instance().t_FilePath, "./SaveData/");
}

TEST_F(G_SaveCtrTest, FolderIsThePersistentDataPathOnAndroid) {
    // On this platform the persistent data path is used as it is, with a slash added and no
    // SaveData folder below it.
    cb::Application::setPlatform(cb::RuntimePlatform::Android);
    cb::Application::setPersistentDataPath(work_.str() + "/files");
    EXPECT_EQ(G_SaveCtr::Instance().t_FilePath, work_.str() + "/files/");
}

TEST_F(G_SaveCtrTest, FileNamesHaveThreeDigits) {
    EXPECT_EQ(G_SaveCtr::SketchFileName(0), "Sketch000.df");
    EXPECT_EQ(G_SaveCtr::SketchFileName(7), "Sketch007.df");
    EXPECT_EQ(G_SaveCtr::SketchFileName(11), "Sketch011.df");
    // Entry 7 gets bytes while entry 11 stays null. Both have to produce a file, so a null sketch
    // is written and not skipped.
    G_Data::Instance().arrSketch[7].txbyte = smallPng();
    G_SaveCtr::Instance().SavePaper(7);
    G_SaveCtr::Instance().SavePaper(11);
    EXPECT_TRUE(fs::is_regular_file(saveDir() / "Sketch007.df"));
    EXPECT_TRUE(fs::is_regular_file(saveDir() / "Sketch011.df"));
    G_SaveCtr::Instance().Save_AdOpenSketch();
    EXPECT_TRUE(fs::is_regular_file(saveDir() / "Sketch_Lock.df"));
    EXPECT_TRUE(fs::is_regular_file(saveDir() / G_SaveCtr::kFolderLockName));
    // The four entries are two sketches, the lock file and the folder lock. A temporary file left
    // behind by a save would make it five.
    EXPECT_EQ(std::distance(fs::directory_iterator(saveDir()), fs::directory_iterator()), 4);
}

TEST_F(G_SaveCtrTest, FirstRunWithNoFolderKeepsTheDefaults) {
    // Load_File returns 1 even when there is nothing to read. What went wrong is told by
    // lastLoadFailures, not by the return value.
    EXPECT_EQ(G_SaveCtr::Instance().Load_File(), 1);
    auto& d = G_Data::Instance();
    ASSERT_EQ(d.arrSketch.size(), 12u);
    for (const auto& s : d.arrSketch) EXPECT_FALSE(s.txbyte.has_value());
    EXPECT_EQ(d.bLockSketch, defaultLocks());
    // 12 sketches plus the lock file: a missing file counts as a failed read, also on a first run.
    EXPECT_EQ(G_SaveCtr::Instance().lastLoadFailures().size(), 13u);
}

TEST_F(G_SaveCtrTest, FirstRunWithAnEmptyFolderKeepsTheDefaults) {
    // The folder is there but holds no files, so the reads fail on the files and not on the path
    // to them. The outcome has to be the same.
    fs::create_directory(saveDir());
    EXPECT_EQ(G_SaveCtr::Instance().Load_File(), 1);
    for (const auto& s : G_Data::Instance().arrSketch) EXPECT_FALSE(s.txbyte.has_value());
    EXPECT_EQ(G_Data::Instance().bLockSketch, defaultLocks());
}

TEST_F(G_SaveCtrTest, FirstSaveCreatesTheSaveDataFolder) {
    ASSERT_FALSE(fs::exists(saveDir()));
    G_Data::Instance().arrSketch[0].txbyte = smallPng();
    EXPECT_NO_THROW(G_SaveCtr::Instance().SavePaper(0));
    EXPECT_TRUE(fs::is_directory(saveDir()));
    // The folder disappears while the same store object lives on, so the next save has to create
    // it again. Creating it once, at start-up or at the first save, would not be enough.
    fs::remove_all(saveDir());
    EXPECT_NO_THROW(G_SaveCtr::Instance().Save_AdOpenSketch());
    EXPECT_TRUE(fs::is_regular_file(lockFile()));
}

TEST_F(G_SaveCtrTest, AndroidNeverCreatesItsFolder) {
    cb::Application::setPlatform(cb::RuntimePlatform::Android);
    cb::Application::setPersistentDataPath(work_.str() + "/missing");
    // Unlike SaveData, which the first save creates, a missing persistent data folder is an error
    // and has to stay missing.
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(0), StoreError);
    EXPECT_FALSE(fs::exists(work_.path() / "missing"));
}

TEST_F(G_SaveCtrTest, AFileInTheWayOfTheFolderIsAWriteError) {
    // A regular file takes the folder's name, so the folder can't be made. The message has to name
    // that cause, hence the search for its words below.
    writeFile(saveDir(), {1, 2, 3});
    try {
        G_SaveCtr::Instance().SavePaper(0);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("in the way"), std::string::npos) << e.what();
    }
}

TEST_F(G_SaveCtrTest, EverythingSavedComesBackAfterARestart) {
    auto& d = G_Data::Instance();
    // Entries 2, 5, 8 and 11 are skipped here, and 5 becomes an empty array below, so null, empty
    // and filled sketches all make the round trip. The image arguments depend on i, so bytes
    // stored under a wrong index would show.
    for (int i = 0; i < 12; ++i)
        if (i % 3 != 2) d.arrSketch[size_t(i)].txbyte = smallPng(8 + i, 6, uint8_t(i));
    d.arrSketch[5].txbyte.emplace();  // an empty array, distinct from null
    d.bLockSketch[4] = false;
    d.bLockSketch[11] = false;
    for (int i = 0; i < 12; ++i) G_SaveCtr::Instance().SavePaper(i);
    G_SaveCtr::Instance().Save_AdOpenSketch();
    // These are copies, because the reset that follows drops the state they are taken from. After
    // it the test goes back to Instance() and no longer uses d.
    const auto saved = d.arrSketch;
    const auto locks = d.bLockSketch;

    storetest::resetStoreState();  // a new run
    G_Data::Instance();
    EXPECT_EQ(G_SaveCtr::Instance().Load_File(), 1);
    EXPECT_EQ(G_Data::Instance().arrSketch, saved);
    EXPECT_EQ(G_Data::Instance().bLockSketch, locks);
    EXPECT_TRUE(G_SaveCtr::Instance().lastLoadFailures().empty());
}

TEST_F(G_SaveCtrTest, ACorruptFileAmongGoodOnesKeepsItsEntry) {
    auto& d = G_Data::Instance();
    for (int i = 0; i < 12; ++i) {
        d.arrSketch[size_t(i)].txbyte = smallPng(8, 6, uint8_t(i));
        G_SaveCtr::Instance().SavePaper(i);
    }
    auto bytes = readFile(fileOf(4));
    bytes.resize(bytes.size() / 2);
    writeFile(fileOf(4), bytes);

    const auto before = d.arrSketch;
    for (auto& s : d.arrSketch) s.txbyte = std::vector<uint8_t>{9, 9};
    EXPECT_EQ(G_SaveCtr::Instance().Load_File(), 1);
    for (size_t i = 0; i < 12; ++i) {
        if (i == 4)
            EXPECT_EQ(d.arrSketch[i].txbyte, (std::vector<uint8_t>{9, 9}));
        else
            EXPECT_EQ(d.arrSketch[i], before[i]) << i;
    }
    ASSERT_EQ(G_SaveCtr::Instance().lastLoadFailures().size(), 2u);  // Sketch004 and the missing lock file
    EXPECT_TRUE(anyFailureMentions("Sketch004.df"));
}

TEST_F(G_SaveCtrTest, NullTxbyteIsObjectNullOnDiskAndNullWhenRead) {
    auto& d = G_Data::Instance();
    G_SaveCtr::Instance().SavePaper(2);
    const auto bytes = readFile(fileOf(2));
    EXPECT_EQ(bytes, store::NrbfWriter::encode(Sketch_Info{}));
    EXPECT_EQ(bytes[bytes.size() - 2], 0x0a);                    // ObjectNull, then MessageEnd
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x0f), 0);  // no array record
    d.arrSketch[2].txbyte = smallPng();
    G_SaveCtr::Instance().Load_File();
    EXPECT_FALSE(d.arrSketch[2].txbyte.has_value());
}

TEST_F(G_SaveCtrTest, TheSecondSaveWins) {
    auto& d = G_Data::Instance();
    d.arrSketch[3].txbyte = smallPng(8, 8, 1);
    G_SaveCtr::Instance().SavePaper(3);
    d.arrSketch[3].txbyte = smallPng(3, 3, 2);  // shorter: no tail of the first may remain
    G_SaveCtr::Instance().SavePaper(3);
    EXPECT_EQ(readFile(fileOf(3)), store::NrbfWriter::encode(d.arrSketch[3]));
    const auto second = d.arrSketch[3];
    // Emptied first, so that the comparison below can succeed only through the load.
    d.arrSketch[3] = {};
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(d.arrSketch[3], second);
    EXPECT_TRUE(storetest::tempFilesIn(saveDir()).empty());
}

TEST_F(G_SaveCtrTest, AValidLockFileReplacesTheWholeArray) {
    fs::create_directory(saveDir());
    // 20 flags against the 100 in memory: the length has to come from the file as well. Copying
    // flags into the existing array would leave 100 entries. The set flag at 19 shows that the
    // last one is read too.
    std::vector<bool> stored(20, false);
    stored[19] = true;
    writeFile(lockFile(), store::NrbfWriter::encode(stored));
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(G_Data::Instance().bLockSketch, stored);
}

TEST_F(G_SaveCtrTest, AMissingOrCorruptLockFileKeepsTheFlags) {
    auto& d = G_Data::Instance();
    // Flag 7 now differs from the defaults, so keeping the current flags can be told from going
    // back to the defaults.
    d.bLockSketch[7] = false;
    const auto flags = d.bLockSketch;
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(d.bLockSketch, flags);
    fs::create_directory(saveDir());
    auto bytes = store::NrbfWriter::encode(std::vector<bool>(100, false));
    // One changed byte spoils the record. The stored flags are all false, so if even some of them
    // were taken over before the error, the comparison with the old flags would fail.
    bytes[40] = 7;
    writeFile(lockFile(), bytes);
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(d.bLockSketch, flags);
    EXPECT_TRUE(anyFailureMentions("Sketch_Lock.df"));
}

TEST_F(G_SaveCtrTest, ALockFileWithFewerThanTwelveFlagsIsAFailedRead) {
    fs::create_directory(saveDir());
    auto& d = G_Data::Instance();
    const auto flags = d.bLockSketch;
    // The record itself is well formed in these cases; it is the count that is refused, because
    // there are 12 sketches to cover. 0 and 1 are the smallest sizes and 11 is one short.
    for (size_t n : {0u, 1u, 11u}) {
        writeFile(lockFile(), store::NrbfWriter::encode(std::vector<bool>(n, false)));
        G_SaveCtr::Instance().Load_File();
        EXPECT_EQ(d.bLockSketch, flags) << n;
        EXPECT_TRUE(anyFailureMentions("fewer than 12")) << n;
    }
    // Exactly 12 is accepted, and the array in memory shrinks from 100 entries to 12.
    writeFile(lockFile(), store::NrbfWriter::encode(std::vector<bool>(12, false)));
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(d.bLockSketch, std::vector<bool>(12, false));
}

TEST_F(G_SaveCtrTest, PngBytesOver64MiBAreAFailedRead) {
    fs::create_directory(saveDir());
    // 64 << 20 is 67,108,864 bytes, the largest size that is still accepted.
    constexpr size_t kLimit = size_t(64) << 20;
    auto& d = G_Data::Instance();
    // Different one-byte markers show afterwards which entry was replaced: 1 has to keep its
    // marker and 2 has to lose it.
    d.arrSketch[1].txbyte = std::vector<uint8_t>{1};
    d.arrSketch[2].txbyte = std::vector<uint8_t>{2};
    {
        // The first file holds 67,108,865 bytes of image data, one too many, and after pop_back
        // the second holds exactly the limit. The block ends before the load, so this large buffer
        // is freed before the files are read back into memory.
        Sketch_Info big{std::vector<uint8_t>(kLimit + 1, 0x55)};
        writeFile(fileOf(1), store::NrbfWriter::encode(big));
        big.txbyte->pop_back();
        writeFile(fileOf(2), store::NrbfWriter::encode(big));
    }
    G_SaveCtr::Instance().Load_File();
    EXPECT_EQ(d.arrSketch[1].txbyte, std::vector<uint8_t>{1});
    ASSERT_TRUE(d.arrSketch[2].txbyte.has_value());
    EXPECT_EQ(d.arrSketch[2].txbyte->size(), kLimit);
    EXPECT_TRUE(anyFailureMentions("Sketch001.df"));
}

TEST_F(G_SaveCtrTest, PngBytesOver64MiBAreNotWritten) {
    auto& d = G_Data::Instance();
    d.arrSketch[1].txbyte = smallPng();
    G_SaveCtr::Instance().SavePaper(1);
    const auto old = readFile(fileOf(1));
    // One byte over the limit, the same bound as for reading: a file the store wrote must not be
    // one it then refuses to load.
    d.arrSketch[1].txbyte = std::vector<uint8_t>((size_t(64) << 20) + 1, 1);
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(1), StoreError);
    // The refusal has to come before the old file is replaced.
    EXPECT_EQ(readFile(fileOf(1)), old);
}

TEST_F(G_SaveCtrTest, OddFilesInPlaceOfSketchFilesAreFailedReads) {
    fs::create_directories(saveDir() / "Sketch005.df");  // a folder
    ASSERT_EQ(::mkfifo(fileOf(6).c_str(), 0644), 0);     // a FIFO must not block the read
    fs::create_symlink("Sketch_Lock.df", fileOf(8));     // dangling link
    G_Data::Instance().arrSketch[9].txbyte = smallPng();
    G_SaveCtr::Instance().SavePaper(9);
    G_Data::Instance().arrSketch[9] = {};
    G_SaveCtr::Instance().Load_File();
    EXPECT_TRUE(G_Data::Instance().arrSketch[9].txbyte.has_value());
    EXPECT_TRUE(anyFailureMentions("Sketch005.df"));
    EXPECT_TRUE(anyFailureMentions("Sketch006.df"));
}

TEST_F(G_SaveCtrTest, BinaryDeserializeRefusesTheOtherType) {
    G_SaveCtr::Instance().Save_AdOpenSketch();
    G_SaveCtr::Instance().SavePaper(0);
    // Both files are valid, and each is asked for as the other's type. The last check reads the
    // lock file as its own type, which shows that the refusal came from the type and not from
    // damage.
    EXPECT_THROW(G_SaveCtr::BinaryDeserialize<Sketch_Info>(lockFile().string()), StoreError);
    EXPECT_THROW(G_SaveCtr::BinaryDeserialize<std::vector<bool>>(fileOf(0).string()), StoreError);
    EXPECT_EQ(G_SaveCtr::BinaryDeserialize<std::vector<bool>>(lockFile().string()), defaultLocks());
}

TEST_F(G_SaveCtrTest, SavePaperRefusesAnIndexOutsideTheArray) {
    // 12 is the first index past the end, and -1 would become a huge number if it were converted
    // to an unsigned index. Both are errors of the caller, so they come as std::out_of_range and
    // not as StoreError.
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(12), std::out_of_range);
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(-1), std::out_of_range);
}

// --- failed writes ---------------------------------------------------------------------------

class G_SaveCtrFailedWrite : public StoreFixture {
protected:
    // Makes disk and memory differ. Entry 3 and the lock flags are saved and their file bytes
    // noted, then both are changed in memory without a save. A save that fails therefore had
    // something new to write, and an overwritten file can be told from a kept one.
    void SetUp() override {
        StoreFixture::SetUp();
        auto& d = G_Data::Instance();
        d.arrSketch[3].txbyte = smallPng(8, 8, 1);
        G_SaveCtr::Instance().SavePaper(3);
        G_SaveCtr::Instance().Save_AdOpenSketch();
        oldSketch_ = readFile(fileOf(3));
        oldLock_ = readFile(lockFile());
        d.arrSketch[3].txbyte = smallPng(20, 20, 9);
        d.bLockSketch[5] = false;
        memory_ = d.arrSketch;
        locks_ = d.bLockSketch;
    }
    // The failure request belongs to AtomicFile and not to the fixture, so one that was never used
    // up would hit a later test. It is cleared before the base class tears down.
    void TearDown() override {
        store::AtomicFile::failNextForTest(std::nullopt);
        StoreFixture::TearDown();
    }
    // The rule for a save that fails before the rename: both files keep their old bytes, memory
    // keeps the newer unsaved values so that they can be saved later, and no temporary file
    // remains.
    void expectOldFilesAndMemoryIntact() {
        EXPECT_EQ(readFile(fileOf(3)), oldSketch_);
        EXPECT_EQ(readFile(lockFile()), oldLock_);
        EXPECT_EQ(G_Data::Instance().arrSketch, memory_);
        EXPECT_EQ(G_Data::Instance().bLockSketch, locks_);
        EXPECT_TRUE(storetest::tempFilesIn(saveDir()).empty());
    }
    // The bytes of the two files before the failing save.
    std::vector<uint8_t> oldSketch_, oldLock_;
    // The unsaved values that memory still has to hold after it.
    std::vector<Sketch_Info> memory_;
    std::vector<bool> locks_;
};

TEST_F(G_SaveCtrFailedWrite, EachStepBeforeTheRenameLeavesTheOldFile) {
    using S = store::AtomicFile::Step;
    for (S step : {S::Create, S::Write, S::Sync, S::Close, S::Rename}) {
        for (int which = 0; which < 2; ++which) {
            // A new start each time: a failed write stays pending, and the next save would store it.
            G_SaveCtr::ResetForTest();
            store::AtomicFile::failNextForTest(step, ENOSPC);
            try {
                if (which == 0)
                    G_SaveCtr::Instance().SavePaper(3);
                else
                    G_SaveCtr::Instance().Save_AdOpenSketch();
                ADD_FAILURE() << "no error at step " << int(step);
            } catch (const StoreError& e) {
                EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
                EXPECT_NE(e.path().find(which == 0 ? "Sketch003.df" : "Sketch_Lock.df"), std::string::npos);
            }
            expectOldFilesAndMemoryIntact();
        }
    }
}

TEST_F(G_SaveCtrFailedWrite, AFailedFolderSyncIsReportedAfterTheRename) {
    store::AtomicFile::failNextForTest(store::AtomicFile::Step::SyncFolder, EIO);
    EXPECT_THROW(G_SaveCtr::Instance().SavePaper(3), StoreError);
    // The rename has already happened, so the file holds the new record although the save threw.
    // The error is still needed: until the folder is synced, the new name may not survive a power
    // loss.
    EXPECT_EQ(readFile(fileOf(3)), store::NrbfWriter::encode(memory_[3]));
    EXPECT_TRUE(storetest::tempFilesIn(saveDir()).empty());
}

TEST_F(G_SaveCtrFailedWrite, AFullDiskLeavesTheOldFile) {
    // The file-size limit makes write() fail part-way, as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() returns an error instead and the store can handle it.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 100 bytes is less than the record needs. Just the soft limit is lowered, because an
    // unprivileged process could not raise the hard limit again.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is noted here and checked after the limit and the signal handler are restored,
    // so that no file output of the checks falls under the 100-byte limit.
    bool threw = false;
    std::string message;
    try {
        G_SaveCtr::Instance().SavePaper(3);
    } catch (const StoreError& e) {
        threw = true;
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_NE(message.find("writing"), std::string::npos) << message;
    expectOldFilesAndMemoryIntact();
}

TEST_F(G_SaveCtrFailedWrite, AFolderThatCannotBeWrittenLeavesTheOldFile) {
    // Root ignores permission bits, so the save runs in a child that gives up its privileges.
    ASSERT_EQ(::chmod(work_.path().c_str(), 0755), 0);
    // Without write permission on the folder no temporary file can be created in it, though the
    // files inside can still be read. The parent folder is opened up first so that the child can
    // reach this one.
    ASSERT_EQ(::chmod(saveDir().c_str(), 0555), 0);
    // The outcome travels back as a number, because a check that fails inside the child process
    // would not be counted in this one.
    const int code = cbtest::runWithoutRoot([&] {
        int c = 0;
        try {
            G_SaveCtr::Instance().SavePaper(3);
            c = 1;  // no error
        } catch (const StoreError& e) {
            c = std::string(e.what()).find("Permission denied") == std::string::npos ? 2 : 0;
        } catch (...) {
            c = 3;
        }
        // Memory has to be compared here: the child works on its own copy of G_Data, so the parent
        // can't see a change made by this save. A change outranks the other results.
        return G_Data::Instance().arrSketch != memory_ ? 4 : c;
    });
    ::chmod(saveDir().c_str(), 0755);
    EXPECT_EQ(code, 0) << "1: no error, 2: another error, 3: another exception, 4: memory changed, "
                       << cbtest::kRootKept << ": root kept";
    expectOldFilesAndMemoryIntact();
}

// --- leftovers ---------------------------------------------------------------------------------

TEST_F(G_SaveCtrTest, LeftoverTemporaryFilesAreRemovedAtTheNextStart) {
    fs::create_directory(saveDir());
    G_Data::Instance().arrSketch[3].txbyte = smallPng();
    G_SaveCtr::Instance().SavePaper(3);
    const auto good = readFile(fileOf(3));
    writeFile(saveDir() / "Sketch003.df.tmp.4242.1", {0, 1, 2});
    writeFile(saveDir() / "Sketch011.df.tmp.1.99", {0});
    writeFile(saveDir() / "Sketch_Lock.df.tmp.77.3", {});
    writeFile(saveDir() / "notes.df.tmp.1.1", {5});   // not the store's: kept
    writeFile(saveDir() / "Sketch003.df.tmp.", {6});  // no suffix: not a name we make, kept
    G_SaveCtr::ResetForTest();
    EXPECT_EQ(G_SaveCtr::Instance().leftoversRemoved(), 3);
    EXPECT_FALSE(fs::exists(saveDir() / "Sketch003.df.tmp.4242.1"));
    EXPECT_FALSE(fs::exists(saveDir() / "Sketch011.df.tmp.1.99"));
    EXPECT_FALSE(fs::exists(saveDir() / "Sketch_Lock.df.tmp.77.3"));
    EXPECT_TRUE(fs::exists(saveDir() / "notes.df.tmp.1.1"));
    EXPECT_TRUE(fs::exists(saveDir() / "Sketch003.df.tmp."));
    EXPECT_EQ(readFile(fileOf(3)), good);
}

// A store file that is there but does not read is kept aside before the first save over it; a
// missing file is simply written, and a folder in a file's place is named as the cause.
TEST_F(G_SaveCtrTest, UnreadableFilesAreKeptAsideBeforeTheFirstSaveOverThem) {
    fs::create_directory(saveDir());
    auto damaged = store::NrbfWriter::encode(defaultLocks());
    damaged[30] = 2;  // a Boolean that is neither 0 nor 1
    storetest::writeFile(lockFile(), damaged);
    auto truncated = store::NrbfWriter::encode(Sketch_Info{smallPng()});
    truncated.resize(truncated.size() / 2);
    storetest::writeFile(fileOf(2), truncated);
    fs::create_directory(fileOf(4));
    // The damaged lock file is refused here, so memory keeps the default flags. The save below
    // therefore writes the defaults with flag 6 cleared, not a mix with the damaged data.
    G_SaveCtr::Instance().Load_File();

    // Finds the copies set aside for one store file by the start of their names; what follows
    // ".unreadable-" is left open. It returns a list so that the caller can ask for exactly one
    // copy, or for none.
    auto asideOf = [&](const std::string& name) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(saveDir()))
            if (e.path().filename().string().starts_with(name + ".unreadable-")) out.push_back(e.path());
        return out;
    };
    G_Data::Instance().bLockSketch[6] = false;
    G_SaveCtr::Instance().Save_AdOpenSketch();
    G_SaveCtr::Instance().SavePaper(2);
    G_SaveCtr::Instance().SavePaper(3);  // never written before
    // Pairs each file name with the damaged bytes that were planted under it. The copy has to
    // match them byte for byte, so nothing is lost by the save. The lock name is wrapped in
    // std::string because both pairs need the same type for the list.
    for (const auto& [name, old] : {std::pair{std::string(G_SaveCtr::kLockFileName), damaged},
                                    std::pair{G_SaveCtr::SketchFileName(2), truncated}}) {
        const auto aside = asideOf(name);
        ASSERT_EQ(aside.size(), 1u) << name;
        EXPECT_EQ(readFile(aside[0]), old) << name;
    }
    EXPECT_TRUE(asideOf(G_SaveCtr::SketchFileName(3)).empty());
    // With the old bytes moved aside, the usual name holds a readable file again.
    EXPECT_EQ(G_SaveCtr::BinaryDeserialize<std::vector<bool>>(lockFile().string()), G_Data::Instance().bLockSketch);
    try {
        // A folder is treated differently from a damaged file: it is neither moved aside nor
        // replaced, and the save fails with a cause of its own.
        G_SaveCtr::Instance().SavePaper(4);
        ADD_FAILURE() << "wrote over a folder";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.cause(), StoreError::Cause::FolderInFilesPlace) << e.what();
    }
    EXPECT_TRUE(asideOf(G_SaveCtr::SketchFileName(4)).empty());
    EXPECT_TRUE(fs::is_directory(fileOf(4)));
}
