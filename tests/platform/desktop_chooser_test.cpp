// The desktop's file chooser, with stand-ins for zenity and kdialog on the PATH: the person's
// choice arrives on the main thread as a dropped file, a cancel as nothing, one chooser at a time,
// and no chooser installed means open() says so. The stand-ins write the arguments they were
// given, one a line, so the fixed argument list (spaces, '|' and '*' untouched by any shell) shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sdl/DesktopPictureChooser.h"
#include "support/TempDir.h"

namespace {

using cb::DesktopPictureChooser;

class DesktopChooser : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* p = std::getenv("PATH")) oldPath_ = p;
        setenv("PATH", dir_.str().c_str(), 1);  // only the stand-ins
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // A stand-in chooser named `name`: records its arguments, waits for a "go" file when asked,
    // prints `answer` and exits with `status`.
    void standIn(const std::string& name, const std::string& answer, int status, bool wait = false) {
        const std::string path = dir_.str() + "/" + name;
        std::ofstream f(path);
        f << "#!/bin/sh\n"
          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir_.str() << "/" << name << ".args'\n";
        if (wait) f << "while [ ! -e '" << dir_.str() << "/go' ]; do /bin/sleep 0.01; done\n";
        f << "printf '%s' '" << answer << "'\nexit " << status << "\n";
        f.close();
        chmod(path.c_str(), 0755);
    }
    std::vector<std::string> argsOf(const std::string& name) {
        std::ifstream in(dir_.str() + "/" + name + ".args");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Delivers until the chooser has closed (or a bound far above any stand-in's time).
    std::vector<std::string> answerOf(DesktopPictureChooser& c) {
        for (int i = 0; i < 2000 && c.isOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.deliver(input_);
        return input_.takeDroppedFiles();
    }

    cbtest::TempDir dir_{"cbchooser"};
    std::string oldPath_;
    cb::Input input_;
};

using Paths = std::vector<std::string>;

}  // namespace

TEST_F(DesktopChooser, TheChosenPathArrivesAsADroppedFileWithTheFixedArguments) {
    standIn("zenity", "/home/ana/My Pictures/cat $(x) | y.jpg\n", 0);
    std::atomic<int> wakes{0};
    DesktopPictureChooser c(DesktopPictureChooser::systemChoosers("Choose a picture"), [&] { ++wakes; });
    ASSERT_TRUE(c.open());
    EXPECT_EQ(answerOf(c), Paths{"/home/ana/My Pictures/cat $(x) | y.jpg"});
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(argsOf("zenity"), (Paths{"--file-selection", "--title=Choose a picture",
                                       "--file-filter=PNG, JPEG | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG"}));
    // Delivered once.
    c.deliver(input_);
    EXPECT_TRUE(input_.takeDroppedFiles().empty());
}

TEST_F(DesktopChooser, WithoutZenityKdialogIsAskedAndWithNeitherOpenSaysNo) {
    {
        DesktopPictureChooser none(DesktopPictureChooser::systemChoosers("t"));
        EXPECT_FALSE(none.open());
        EXPECT_FALSE(none.isOpen());
    }
    standIn("kdialog", "/tmp/page.png\n", 0);
    DesktopPictureChooser c(DesktopPictureChooser::systemChoosers("Choose"));
    ASSERT_TRUE(c.open());
    EXPECT_EQ(answerOf(c), Paths{"/tmp/page.png"});
    const Paths args = argsOf("kdialog");
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "--title");
    EXPECT_EQ(args[1], "Choose");
    EXPECT_EQ(args[2], "--getopenfilename");
    EXPECT_EQ(args[4], "*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG|PNG, JPEG");
}

// Cancel, a failure, an empty or a many-line answer: nothing arrives, and the chooser can be
// opened again.
TEST_F(DesktopChooser, ACancelOrAnAnswerThatIsNotOnePathDeliversNothing) {
    struct Case {
        const char* answer;
        int status;
    };
    for (const Case& k : {Case{"", 1}, Case{"/tmp/a.png\n", 5}, Case{"", 0}, Case{"/tmp/a.png\n/tmp/b.png\n", 0}}) {
        standIn("zenity", k.answer, k.status);
        DesktopPictureChooser c(DesktopPictureChooser::systemChoosers("t"));
        ASSERT_TRUE(c.open());
        EXPECT_TRUE(answerOf(c).empty()) << k.answer << " / " << k.status;
        ASSERT_TRUE(c.open()) << "opens again after it closed";
        answerOf(c);
    }
}

TEST_F(DesktopChooser, OneAtATimeAndAnOpenOneEndsWithTheApp) {
    standIn("zenity", "/tmp/late.png\n", 0, /*wait=*/true);
    {
        DesktopPictureChooser c(DesktopPictureChooser::systemChoosers("t"));
        ASSERT_TRUE(c.open());
        EXPECT_FALSE(c.open()) << "one is open already";
        c.deliver(input_);
        EXPECT_TRUE(input_.takeDroppedFiles().empty()) << "nothing before the person answers";
        std::ofstream(dir_.str() + "/go") << "";
        EXPECT_EQ(answerOf(c), Paths{"/tmp/late.png"});
        std::filesystem::remove(dir_.str() + "/go");
        // Still open when the app goes: the child is ended, nothing is waited for in vain.
        ASSERT_TRUE(c.open());
    }
    EXPECT_TRUE(input_.takeDroppedFiles().empty());
}

// A chooser that ignores SIGTERM (and keeps its output open) does not hold the app on its way
// out: after the grace it is killed and reaped, leaving no process and no zombie behind.
TEST_F(DesktopChooser, AChooserThatIgnoresTheRequestToEndIsKilledAndReaped) {
    const std::string pidFile = dir_.str() + "/zenity.pid";
    {
        std::ofstream f(dir_.str() + "/zenity");
        f << "#!/bin/sh\ntrap '' TERM\necho $$ > '" << pidFile << ".part'\n/bin/mv '" << pidFile << ".part' '"
          << pidFile << "'\nwhile :; do /bin/sleep 0.01; done\n";
    }
    chmod((dir_.str() + "/zenity").c_str(), 0755);
    pid_t pid = 0;
    {
        DesktopPictureChooser c(DesktopPictureChooser::systemChoosers("t"));
        ASSERT_TRUE(c.open());
        for (int i = 0; i < 2000 && !std::filesystem::exists(pidFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream(pidFile) >> pid;
        ASSERT_GT(pid, 0);
    }
    // Reaped: the number names no process, not even a zombie.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(input_.takeDroppedFiles().empty());
}
