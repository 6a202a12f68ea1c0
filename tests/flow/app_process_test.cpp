// The binary as real processes: a quit signal stores the colouring, and a second app on the same
// data folder quits at once without touching the first one's files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/AppFolders.h"
#include "platform/EngineTestSupport.h"
#include "store/G_SaveCtr.h"
#include "store/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::TempDir;

// A colorbook process started in `dir`, its output in dir/<tag>.err.
struct App {
    pid_t pid = -1;
    fs::path err;

    static App start(const TempDir& dir, const std::string& tag, const std::vector<std::string>& args) {
        App app;
        app.err = dir.path() / (tag + ".err");
        std::vector<std::string> all = {CB_TEST_BINARY};
        all.insert(all.end(), cbtest::kFolderArgs.begin(), cbtest::kFolderArgs.end());
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = app.err.string();
        app.pid = ::fork();
        if (app.pid == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
            const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::setenv("COLORBOOK_ASSETS", CB_TEST_ASSET_DIR, 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return app;
    }
    // The exit status, or -1 when it did not end in time (it is then killed).
    int wait(int seconds = 60) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        return -1;
    }
    std::string errors() const {
        std::ifstream in(err);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    ~App() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

bool waitForFile(const fs::path& p, int seconds = 60) {
    for (int i = 0; i < seconds * 20 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(p);
}

// Opens the first sketch, colours nothing (the white paper is stored all the same), says so with
// a dump, then runs on for a long time.
void writeScript(const TempDir& dir) {
    enginetest::writeText(dir.file("play.txt"),
                          "frames 30\ntap @StartButton\nwait-ms 1500\ntap @Slot0\ntap @DetailPlay\nwait-ms 1500\n"
                          "dump ready.json\nframes 9999999\n");
}

}  // namespace

// Each quit signal ends the run from the main loop: the play screen stores the colouring and the
// app exits normally, in the offscreen backend as in a window.
TEST(AppProcess, EveryQuitSignalStoresTheColouring) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        writeScript(dir);
        App app = App::start(dir, "app", {"--offscreen", "--ads", "off", "--script", "play.txt"});
        ASSERT_TRUE(waitForFile(dir.path() / "ready.json")) << app.errors();
        const fs::path sketch = dir.path() / "SaveData" / G_SaveCtr::SketchFileName(0);
        EXPECT_FALSE(fs::exists(sketch));
        ASSERT_EQ(::kill(app.pid, sig), 0);
        EXPECT_EQ(app.wait(), 0) << app.errors();
        ASSERT_TRUE(fs::exists(sketch)) << "the colouring was not stored: " << app.errors();
        EXPECT_TRUE(G_SaveCtr::BinaryDeserialize<Sketch_Info>(sketch.string()).txbyte);
    }
}

// A second app on the same folder says so and quits before it shows anything; the temporary file
// of the first one's save in flight is left alone. Once the first has gone, the next start
// removes what a killed save left.
TEST(AppProcess, ASecondAppOnTheSameFolderQuitsAndLeavesTheFirstOnesFilesAlone) {
    TempDir dir;
    writeScript(dir);
    App first = App::start(dir, "first", {"--offscreen", "--ads", "off", "--script", "play.txt"});
    ASSERT_TRUE(waitForFile(dir.path() / "ready.json")) << first.errors();
    const fs::path inFlight =
        dir.path() / "SaveData" / (G_SaveCtr::SketchFileName(5) + ".tmp." + std::to_string(first.pid) + ".1");
    storetest::writeFile(inFlight, {1, 2, 3});

    enginetest::writeText(dir.file("shot.txt"), "frames 2\nscreenshot shot.png\n");
    const std::vector<std::string> seconds[] = {{"--offscreen", "--frames", "5"},
                                                {"--offscreen", "--script", "shot.txt"}};
    for (const auto& args : seconds) {
        SCOPED_TRACE(args.back());
        App second = App::start(dir, "second", args);
        EXPECT_EQ(second.wait(), 3);
        EXPECT_NE(second.errors().find("Colorbook is already open"), std::string::npos) << second.errors();
        EXPECT_TRUE(fs::exists(inFlight)) << "the second app removed the first one's temporary file";
        EXPECT_FALSE(fs::exists(dir.path() / "colorbook-offscreen.png")) << "the second app ran";
        EXPECT_FALSE(fs::exists(dir.path() / "shot.png")) << "the second app ran";
    }

    ASSERT_EQ(::kill(first.pid, SIGTERM), 0);
    EXPECT_EQ(first.wait(), 0) << first.errors();
    EXPECT_TRUE(fs::exists(inFlight)) << "only a start removes leftovers";
    App next = App::start(dir, "next", {"--offscreen", "--ads", "off", "--frames", "2"});
    EXPECT_EQ(next.wait(), 0) << next.errors();
    EXPECT_FALSE(fs::exists(inFlight)) << "the leftover of a gone app stays";
}

// A lock that cannot be taken stops the app as a held one does, with the reason, before it shows
// or writes anything: running without it, a second app could run beside the first unnoticed.
TEST(AppProcess, ALockFileThatCannotBeLockedStopsTheAppWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directories(lock / "inside"); }, "is a folder"},
        {"a symbolic link to a file",
         [](const fs::path& lock) {
             storetest::writeFile(lock.parent_path() / "elsewhere", {});
             fs::create_symlink("elsewhere", lock);
         },
         "is a symbolic link"},
        {"a dangling symbolic link", [](const fs::path& lock) { fs::create_symlink("nowhere", lock); },
         "is a symbolic link"},
        {"a named pipe", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a file that may not be opened",
         [](const fs::path& lock) {
             storetest::writeFile(lock, {});
             fs::permissions(lock, fs::perms::none);
         },
         "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.reason) == "cannot be opened" && ::geteuid() == 0) continue;  // root opens any file
        TempDir dir;
        const fs::path lock = dir.path() / "SaveData" / G_SaveCtr::kFolderLockName;
        fs::create_directories(lock.parent_path());
        c.make(lock);
        App app = App::start(dir, "app", {"--offscreen", "--frames", "5"});
        EXPECT_EQ(app.wait(), 3);
        EXPECT_NE(app.errors().find("Colorbook cannot make sure it is open only once"), std::string::npos)
            << app.errors();
        EXPECT_NE(app.errors().find(c.reason), std::string::npos) << app.errors();
        EXPECT_FALSE(fs::exists(dir.path() / "colorbook-offscreen.png")) << "the app ran without its lock";
    }
}
