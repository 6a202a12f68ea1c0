// Kills a child that saves in a loop with SIGKILL at random moments (at least 200 times) and checks
// that every file then decodes to a complete record equal to one that was written, never older
// than the last save that completed, and that the next start removes the temporary files. The
// seed is printed; CB_CRASH_SEED=<seed> replays a run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "store/CrashPattern.h"
#include "store/CrashChild.h"
#include "store/StoreFixture.h"

#ifndef CB_STORE_CRASH_CHILD
#define CB_STORE_CRASH_CHILD ""
#endif

namespace fs = std::filesystem;
using crashtest::Child;
using crashtest::readAll;
using crashtest::readUntil;
using crashtest::runSeed;
using crashtest::spawn;

namespace {

int killCount() {
    if (const char* env = std::getenv("CB_CRASH_KILLS")) return std::max(1, std::atoi(env));
    return 200;
}

}  // namespace

class StoreCrashTest : public StoreFixture {};

TEST_F(StoreCrashTest, SigkillAtRandomMomentsNeverLeavesATornFile) {
    const std::string childExe = CB_STORE_CRASH_CHILD;
    if (childExe.empty() || !fs::exists(childExe)) GTEST_SKIP() << "store_crash_child was not built";
    const int kills = killCount();
    const uint64_t seed = runSeed();
    std::mt19937_64 rng(seed);
    RecordProperty("seed", std::to_string(seed));
    std::printf("seed %llu (replay with CB_CRASH_SEED=%llu)\n", (unsigned long long)seed, (unsigned long long)seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + "; replay with CB_CRASH_SEED=" + std::to_string(seed));

    // Per file (index 12 = lock): every seq begun, and the last one that completed.
    std::array<std::set<uint64_t>, 13> begun;
    std::array<uint64_t, 13> done{};
    int midSave = 0, saves = 0, leftoversSeen = 0, leftoversRemoved = 0;

    double startupMs = 0, reapMs = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (int run = 0; run < kills; ++run) {
        const auto t0 = Clock::now();
        Child c = spawn(
            {childExe, work_.str(), assets_.str(), std::to_string(uint64_t(run + 1) * 1000000), std::to_string(rng())});
        std::string out;
        const bool ready = readUntil(c.out, out, "\n", 20000);
        startupMs += ms(Clock::now() - t0);
        // Every other run first lets a save complete, so that completed saves are there to check
        // against however slowly the disk syncs.
        if (ready && run % 2 == 1) readUntil(c.out, out, "\nD ", 20000);
        if (ready) {
            // Let it save for a random while: 0 to 25 ms.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 25000));
        }
        const auto t1 = Clock::now();
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        reapMs += ms(Clock::now() - t1);
        readAll(c.out, out);
        ::close(c.out);
        ASSERT_TRUE(ready) << "the child did not start: " << out;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << out;

        std::istringstream lines(out);
        char what;
        unsigned index;
        unsigned long long seq;
        char last = 0;
        while (lines >> what >> index >> seq) {
            if (what == 'R') leftoversRemoved += int(index);
            if (what == 'B') begun.at(index).insert(seq);
            if (what == 'D') {
                done.at(index) = seq;
                ++saves;
            }
            last = what;
        }
        if (last == 'B') ++midSave;
        leftoversSeen += int(storetest::tempFilesIn(saveDir()).size());

        // Every file is a complete record, one that was written, not older than the last done.
        for (unsigned i = 0; i <= 12; ++i) {
            const fs::path file = i < 12 ? fileOf(int(i)) : lockFile();
            if (!fs::exists(file)) {
                ASSERT_EQ(done[i], 0u) << file << " vanished after a completed save";
                continue;
            }
            std::optional<uint64_t> got;
            try {
                if (i < 12) {
                    auto info = G_SaveCtr::BinaryDeserialize<Sketch_Info>(file.string());
                    ASSERT_TRUE(info.txbyte.has_value()) << file;
                    got = crashtest::payloadSeq(*info.txbyte, i);
                } else {
                    got = crashtest::lockSeq(G_SaveCtr::BinaryDeserialize<std::vector<bool>>(file.string()));
                }
            } catch (const std::exception& e) {
                FAIL() << "run " << run << ": " << e.what();
            }
            ASSERT_TRUE(got.has_value()) << "run " << run << ": " << file << " holds a record nobody wrote";
            EXPECT_TRUE(begun[i].count(*got)) << "run " << run << ": " << file << " holds seq " << *got;
            EXPECT_GE(*got, done[i]) << "run " << run << ": " << file << " is older than its last completed save";
        }
    }
    std::printf(
        "[ crash    ] %d kills, %d saves completed, %d kills mid-save, %d temporary files seen, "
        "%d removed at the next start; child start %.1f ms, reap %.1f ms on average (seed %llu)\n",
        kills, saves, midSave, leftoversSeen, leftoversRemoved, startupMs / kills, reapMs / kills,
        (unsigned long long)seed);
    RecordProperty("kills_mid_save", midSave);
    // The kills have to land inside saves for the test to mean anything (about half do here; a
    // disk in memory makes saves shorter, hence the wide margin).
    EXPECT_GE(midSave, kills / 10);
    // And saves have to complete, for "never older than the last completed save" to bite.
    EXPECT_GE(saves, kills / 2);

    // A last start: leftovers go, and everything loads.
    G_SaveCtr::ResetForTest();
    G_SaveCtr::Instance();
    EXPECT_TRUE(storetest::tempFilesIn(saveDir()).empty());
    G_SaveCtr::Instance().Load_File();
    for (unsigned i = 0; i < 12; ++i)
        if (done[i]) {
            ASSERT_TRUE(G_Data::Instance().arrSketch[i].txbyte.has_value());
            EXPECT_TRUE(crashtest::payloadSeq(*G_Data::Instance().arrSketch[i].txbyte, i).has_value());
        }
}
