#include "base/Random.h"

#include <random>

namespace cb {
namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}
}  // namespace

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(engine());
}
void Random::seed(uint64_t s) { engine().seed(s); }

}  // namespace cb
