// Kills the whole app, headless and colouring sketch 1 as a hand would (a fill, then a rest of a
// second or two), with SIGKILL at random moments, and starts it again in the same folder: no kill
// leaves a torn file or a colouring whose history does not end in it, a new start opens what was
// stored, and what is stored is never older than two seconds before the kill, counted in steps
// on the child's own clock (its engine's), never the wall clock's. The seed is printed;
// CB_CRASH_SEED=<seed> replays a run, CB_AUTOSAVE_KILLS=<n> sets the number of kills.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "core/G_Data.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "store/CrashChild.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "store/StoreTestSupport.h"

#ifndef CB_AUTOSAVE_CRASH_CHILD
#define CB_AUTOSAVE_CRASH_CHILD ""
#endif

namespace fs = std::filesystem;

namespace {

int killCount() {
    if (const char* env = std::getenv("CB_AUTOSAVE_KILLS")) return std::max(1, std::atoi(env));
#if defined(__SANITIZE_ADDRESS__)
    return 40;  // each start is several times slower under the sanitizers
#else
    return 150;
#endif
}

// What the stored files say, read as the next start reads them.
struct Stored {
    bool colouring = false;
    size_t steps = 0;
    std::string problem;  // empty: whole, and the history ends in the colouring
};

Stored readStored(const fs::path& work) {
    Stored s;
    const fs::path old = fs::current_path();
    fs::current_path(work);
    storetest::resetStoreState();
    auto& store = G_SaveCtr::Instance();
    store.Load_File();
    const fs::path file = work / "SaveData" / G_SaveCtr::SketchFileName(0);
    const auto& txbyte = G_Data::Instance().arrSketch[0].txbyte;
    if (fs::exists(file)) {
        int w = 0, h = 0;
        cb::png::Image img;
        if (!txbyte)
            s.problem =
                "the colouring does not read: " + (store.lastLoadFailures().empty() ? "" : store.lastLoadFailures()[0]);
        else if (!cb::png::readSize(*txbyte, w, h) || w != G_Def::SIZE::PAPER_WIDTH || !cb::png::decode(*txbyte, img))
            s.problem = "the colouring is not a whole paper-sized PNG";
        s.colouring = true;
    }
    auto& histories = HistoryCtr::Instance();
    const SketchHistory& h = histories.Open(0);
    if (s.problem.empty() && histories.SetAsideCount() != 0) s.problem = "the history was set aside";
    if (s.problem.empty() && s.colouring && h.nPictureHash != HistoryCtr::PictureHash(G_Data::Instance().arrSketch[0]))
        s.problem = "the history does not end in the colouring";
    s.steps = h.nApplied;
    storetest::resetStoreState();  // lets the folder's lock go for the next child
    fs::current_path(old);
    return s;
}

// Reads the child's reports until one gives its clock at or past ms (or the time runs out).
void readUntilChildClock(int fd, std::string& out, int64_t ms, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t from = 0;
    for (;;) {
        for (size_t eol; (eol = out.find('\n', from)) != std::string::npos; from = eol + 1) {
            std::istringstream line(out.substr(from, eol - from));
            std::string what;
            int64_t n = 0, t = -1;
            line >> what;
            if (what == "F")
                line >> t;
            else if (what == "S")
                line >> n >> t;
            if (t >= ms) return;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0) return;
        out.append(buf, size_t(got));
    }
}

}  // namespace

TEST(AutosaveCrash, KilledAtRandomMomentsWhileColouringNeverTornAndNeverMoreThanTwoSecondsBehind) {
    const std::string childExe = CB_AUTOSAVE_CRASH_CHILD;
    if (childExe.empty() || !fs::exists(childExe)) GTEST_SKIP() << "autosave_crash_child was not built";
    const int kills = killCount();
    const uint64_t seed = crashtest::runSeed();
    std::mt19937_64 rng(seed);
    std::printf("seed %llu (replay with CB_CRASH_SEED=%llu)\n", (unsigned long long)seed, (unsigned long long)seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + "; replay with CB_CRASH_SEED=" + std::to_string(seed));

    const std::string oldRoot = cb::Resources::root();
    cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    storetest::TempDir dir("cbautosave-crash");
    fs::path work;
    size_t storedSteps = 0;
    int stepsMade = 0, behindChecks = 0, killsWithASaveDue = 0;
    for (int run = 0; run < kills; ++run) {
        // A fresh folder now and then keeps the history under its cap of steps.
        if (run % 25 == 0) {
            work = dir.path() / ("run" + std::to_string(run));
            fs::create_directories(work);
            storedSteps = 0;
        }
        crashtest::Child c = crashtest::spawn({childExe, work.string(), CB_TEST_ASSET_DIR, std::to_string(rng())});
        std::string out;
        const bool ready = crashtest::readUntil(c.out, out, "\n", 60000);
        // The kill comes at a moment drawn on the child's own clock (how much it has coloured),
        // then a few wall-clock milliseconds more so it lands anywhere in the writer's work; a
        // moment drawn on the wall clock alone left a slow (sanitizer) child nothing to check.
        if (ready) {
            readUntilChildClock(c.out, out, int64_t(rng() % 8000), 60000);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        }
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        crashtest::readAll(c.out, out);
        ::close(c.out);
        ASSERT_TRUE(ready) << "run " << run << ": the child did not start: " << out;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended: " << out;

        // What the child had done by the kill: its steps with their times, and its last time.
        std::istringstream lines(out);
        std::string what;
        size_t opened = 0, lastStep = 0;
        int64_t lastMs = 0;
        std::vector<std::pair<size_t, int64_t>> made;
        while (lines >> what) {
            if (what == "R") {
                lines >> opened;
                lastStep = opened;
            } else if (what == "S") {
                size_t n;
                int64_t ms;
                lines >> n >> ms;
                made.push_back({n, ms});
                lastStep = n;
                lastMs = std::max(lastMs, ms);
            } else if (what == "F") {
                int64_t ms;
                lines >> ms;
                lastMs = std::max(lastMs, ms);
            }
        }
        stepsMade += int(made.size());
        EXPECT_EQ(opened, storedSteps) << "run " << run << ": the start did not open what was stored";

        const Stored stored = readStored(work);
        ASSERT_EQ(stored.problem, "") << "run " << run;
        // Every step made two seconds (of the child's clock) before its last report is stored.
        size_t due = opened;
        for (const auto& [n, ms] : made)
            if (ms <= lastMs - 2000) due = std::max(due, n);
        if (due > opened) ++behindChecks;
        if (!made.empty() && made.back().first > stored.steps) ++killsWithASaveDue;
        EXPECT_GE(stored.steps, due) << "run " << run << ": the stored colouring is more than two seconds behind";
        EXPECT_LE(stored.steps, lastStep) << "run " << run << ": more steps stored than were made";
        storedSteps = stored.steps;
    }
    std::printf(
        "[ autosave ] %d kills, %d steps made, %d kills with a step older than 2 s to check, %d kills with the "
        "newest step not yet stored (seed %llu)\n",
        kills, stepsMade, behindChecks, killsWithASaveDue, (unsigned long long)seed);
    cb::Resources::setRoot(oldRoot);
    // The kills must come while steps are made and saved for the checks to bite.
    EXPECT_GE(behindChecks, kills / 10);
    EXPECT_GE(killsWithASaveDue, kills / 20);
}
