// The crash-test child: saves sketches and the lock file in an endless loop until it is killed.
//   store_crash_child <work folder> <asset root> <first seq> <seed>
// It reports on stdout "R <leftovers removed>" once the store is up, then "B <index> <seq>" before
// and "D <index> <seq>" after each save (index 12 = the lock file).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/G_Data.h"
#include "render/Resources.h"
#include "store/CrashPattern.h"
#include "store/G_SaveCtr.h"
#include "base/AppState.h"

namespace {
void report(char what, unsigned index, unsigned long long seq) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%c %u %llu\n", what, index, seq);
    if (::write(1, line, size_t(n)) != n) std::_Exit(3);
}
}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    if (argc != 5) {
        std::fprintf(stderr, "usage: store_crash_child <work folder> <asset root> <first seq> <seed>\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) return 2;
    cb::Resources::setRoot(argv[2]);
    uint64_t seq = std::strtoull(argv[3], nullptr, 10);
    std::mt19937_64 rng(std::strtoull(argv[4], nullptr, 10));

    auto& data = G_Data::Instance();
    auto& store = G_SaveCtr::Instance();
    report('R', unsigned(store.leftoversRemoved()), 0);
    for (;;) {
        ++seq;
        if (seq % 5 == 0) {
            data.bLockSketch = crashtest::lockFlags(seq);
            report('B', 12, seq);
            store.Save_AdOpenSketch();
            report('D', 12, seq);
        } else {
            const auto index = unsigned(rng() % 12);
            data.arrSketch[index].txbyte = crashtest::payload(index, seq);
            report('B', index, seq);
            store.SavePaper(int(index));
            report('D', index, seq);
        }
    }
}
