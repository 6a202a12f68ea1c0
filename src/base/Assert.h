#pragma once
// CB_ASSERT(condition, message): an invariant of the code itself (not of outside input, which
// gets an error of its own). Checked in debug and sanitizer builds, where a broken one prints the
// condition, the message and the place and aborts; compiled out of optimised builds (the
// condition is not evaluated there, so it must have no effect).
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(CB_ASSERTS)
#define CB_ASSERTS_ON 1
#define CB_ASSERT(cond, msg)                                                     \
    do {                                                                         \
        if (!(cond)) ::cb::detail::assertFailed(#cond, msg, __FILE__, __LINE__); \
    } while (0)
#else
#define CB_ASSERTS_ON 0
#define CB_ASSERT(cond, msg) \
    do {                     \
        (void)sizeof(cond);  \
    } while (0)
#endif

namespace cb::detail {

[[noreturn]] inline void assertFailed(const char* cond, const char* msg, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, msg, cond);
    std::fflush(stderr);
    std::abort();
}

}  // namespace cb::detail
