#pragma once
#include <cstdint>

namespace cb {

class Random {
public:
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    static void seed(uint64_t s);
};

}  // namespace cb
