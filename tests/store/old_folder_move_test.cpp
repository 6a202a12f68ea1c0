// The move of an earlier version's SaveData/ into the data folder: everything arrives, a conflict
// keeps both, an earlier app still running keeps its folder, and a process killed after any step
// of the move never loses a file (the next start finishes the move).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "platform/EngineTestSupport.h"
#include "store/OldFolderMove.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/WithoutRoot.h"

namespace {

namespace fs = std::filesystem;
using Kind = store::OldFolderMove::Kind;

// What an earlier version leaves in SaveData/: colourings, an undo history, the unlocks, a picture
// of one's own, a file kept aside, and the lock file.
const std::map<std::string, std::string> kOldFiles = {
    {"Sketch000.df", std::string(5000, 'a')},
    {"Sketch000.undo", "undo steps"},
    {"Sketch_Lock.df", "locks"},
    {"Picture001a.png", std::string(70000, 'm')},
    {"Picture001.json", "{\"name\":\"cat\"}"},
    {"Sketch003.df.unreadable-20250101-000000", "old build"},
};

class OldFolderMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, text] : kOldFiles) cbtest::writeFile(oldDir / name, {text.begin(), text.end()});
        cbtest::writeFile(oldDir / "Colorbook.lock", {});
        fs::create_directories(newDir);
    }
    std::map<std::string, std::string> contents(const fs::path& dir) {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file()) out[e.path().filename()] = cbtest::readText(e.path());
        return out;
    }
    std::string show(const std::string& p) { return p; }

    cbtest::TempDir tmp{"cbmove"};
    const fs::path oldDir = tmp.path() / "work/SaveData";
    const fs::path newDir = tmp.path() / "home/.local/share/colorbook";
};

TEST_F(OldFolderMoveTest, EverythingMovesAndTheOldFolderGoes) {
    const auto r = store::OldFolderMove::run(oldDir.string(), newDir.string());
    EXPECT_EQ(r.kind, Kind::Moved);
    EXPECT_EQ(r.files, int(kOldFiles.size()));
    EXPECT_EQ(contents(newDir), kOldFiles);
    EXPECT_FALSE(fs::exists(oldDir)) << "SaveData/ is left behind";
    EXPECT_EQ(r.message(newDir.string(), [](const std::string& p) { return p; }),
              "moved the colourings of an earlier Colorbook from " + oldDir.string() + " to " + newDir.string());
    // The next start finds nothing to move.
    EXPECT_EQ(store::OldFolderMove::run(oldDir.string(), newDir.string()).kind, Kind::Nothing);
}

TEST_F(OldFolderMoveTest, NothingToMove) {
    fs::remove_all(oldDir);
    EXPECT_EQ(store::OldFolderMove::run(oldDir.string(), newDir.string()).kind, Kind::Nothing);
    // An old folder with only its lock file holds nothing of anyone's.
    cbtest::writeFile(oldDir / "Colorbook.lock", {});
    EXPECT_EQ(store::OldFolderMove::run(oldDir.string(), newDir.string()).kind, Kind::Nothing);
    // The same folder (--data ./SaveData) is never moved into itself.
    EXPECT_EQ(store::OldFolderMove::run(newDir.string(), newDir.string()).kind, Kind::Nothing);
    EXPECT_EQ(store::OldFolderMove::run("", newDir.string()).kind, Kind::Nothing);
}

TEST_F(OldFolderMoveTest, AConflictKeepsBothAndSaysWhere) {
    cbtest::writeFile(newDir / "Sketch005.df", {'n', 'e', 'w'});
    const auto r = store::OldFolderMove::run(oldDir.string(), newDir.string());
    EXPECT_EQ(r.kind, Kind::Conflict);
    EXPECT_EQ(contents(oldDir).size(), kOldFiles.size() + 1);
    EXPECT_EQ(contents(newDir).size(), 1u);
    const std::string line = r.message(newDir.string(), [](const std::string& p) { return p; });
    EXPECT_NE(line.find(oldDir.string()), std::string::npos) << line;
    EXPECT_NE(line.find("both are kept"), std::string::npos) << line;
}

TEST_F(OldFolderMoveTest, AnEarlierAppStillRunningKeepsItsFolder) {
    const int fd = ::open((oldDir / "Colorbook.lock").c_str(), O_RDWR);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // flock is per open file: a child process holds it as a second app would.
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(fd);
    const auto r = store::OldFolderMove::run(oldDir.string(), newDir.string());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(r.kind, Kind::Busy);
    EXPECT_TRUE(contents(newDir).empty());
    EXPECT_EQ(store::OldFolderMove::run(oldDir.string(), newDir.string()).kind, Kind::Moved) << "once it has quit";
}

TEST_F(OldFolderMoveTest, AFailedCopyTakesBackWhatItCopied) {
    // Everything open to the unprivileged user the move runs as, but one file it cannot read.
    for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
        fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(tmp.path(), fs::perms::all, fs::perm_options::add);
    ASSERT_EQ(::chmod((oldDir / "Sketch_Lock.df").c_str(), 0), 0);
    const int kind =
        cbtest::runWithoutRoot([&] { return int(store::OldFolderMove::run(oldDir.string(), newDir.string()).kind); });
    ASSERT_NE(kind, cbtest::kRootKept);
    EXPECT_EQ(kind, int(Kind::Failed));
    EXPECT_TRUE(contents(newDir).empty()) << "half a move left in the new folder";
    EXPECT_EQ(contents(oldDir).size(), kOldFiles.size() + 1);
}

// A process killed after step k (for every k) leaves every file whole on one side at least, and
// the next run finishes the move.
TEST_F(OldFolderMoveTest, AKillAtAnyStepLosesNothingAndTheNextStartFinishes) {
    const int steps = 1 + int(kOldFiles.size()) * 2 + 2;  // marker, copies, removals, folder, marker
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed after step " + std::to_string(k));
        fs::remove_all(tmp.path() / "work");
        fs::remove_all(newDir);
        SetUp();
        const pid_t child = ::fork();
        if (child == 0) {
            int n = 0;
            store::OldFolderMove::run(oldDir.string(), newDir.string(), [&] {
                if (++n == k) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the move had fewer steps";
        const auto inOld = contents(oldDir), inNew = contents(newDir);
        for (const auto& [name, text] : kOldFiles) {
            const bool whole =
                (inOld.count(name) && inOld.at(name) == text) || (inNew.count(name) && inNew.at(name) == text);
            EXPECT_TRUE(whole) << name << " is lost";
        }
        const auto r = store::OldFolderMove::run(oldDir.string(), newDir.string());
        EXPECT_EQ(r.kind, k == steps ? Kind::Nothing : Kind::Moved);
        EXPECT_EQ(contents(newDir), kOldFiles);
        EXPECT_FALSE(fs::exists(oldDir));
    }
}

// A move left unfinished is finished from any working directory: the marker names the old folder.
TEST_F(OldFolderMoveTest, AnUnfinishedMoveIsFinishedWithoutTheOldFolderAtHand) {
    const pid_t child = ::fork();
    if (child == 0) {
        int n = 0;
        store::OldFolderMove::run(oldDir.string(), newDir.string(), [&] {
            if (++n == 3) ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const auto r = store::OldFolderMove::run("", newDir.string());
    EXPECT_EQ(r.kind, Kind::Moved);
    EXPECT_EQ(contents(newDir), kOldFiles);
    EXPECT_FALSE(fs::exists(oldDir));
}

// The app itself: the first start with the new folders moves ./SaveData and says so in one line;
// a later start says nothing; a SaveData made again next to a store with files is a conflict.
TEST(OldFolderMoveApp, TheFirstStartMovesTheOldSaveData) {
    cbtest::TempDir tmp("cbmoveapp");
    const fs::path home = tmp.path() / "home", work = tmp.path() / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    const std::string env = "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u COLORBOOK_DATA -u COLORBOOK_EXPORT_DIR HOME='" +
                            home.string() + "'";
    auto run = [&](const std::string& args) {
        const std::string cmd = "cd '" + work.string() + "' && " + env +
                                " '" CB_TEST_BINARY "' --offscreen --ads off --lang en --assets '" CB_TEST_ASSET_DIR
                                "' " +
                                args + " >out.txt 2>log.txt";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cbtest::readText(work / "log.txt");
        return cbtest::readText(work / "log.txt");
    };
    // An earlier version's colouring: sketch 1 filled with the bucket, kept in ./SaveData.
    std::ofstream(work / "fill.txt") << "frames 8\ntap @MenuTools\nframes 2\ntap @Tool4\nframes 2\n"
                                        "tap @Paper+354,-220\nframes 4\nquit\n";
    run("--data ./SaveData --sketch 1 --script fill.txt");
    const std::string colouring = cbtest::readText(work / "SaveData/Sketch000.df");
    ASSERT_FALSE(colouring.empty());

    const std::string first = run("--frames 2");
    const fs::path data = home / ".local/share/colorbook";
    EXPECT_NE(first.find("colorbook: moved the colourings of an earlier Colorbook from " +
                         (work / "SaveData").string() + " to ~/.local/share/colorbook\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(cbtest::readText(data / "Sketch000.df"), colouring);
    EXPECT_FALSE(fs::exists(work / "SaveData"));
    EXPECT_EQ(run("--frames 2").find("earlier Colorbook"), std::string::npos) << "said again";

    run("--data ./SaveData --sketch 1 --script fill.txt");
    const std::string conflict = run("--frames 2");
    EXPECT_NE(conflict.find("both are kept"), std::string::npos) << conflict;
    EXPECT_TRUE(fs::exists(work / "SaveData/Sketch000.df"));
    EXPECT_TRUE(fs::exists(data / "Sketch000.df"));
}

}  // namespace
