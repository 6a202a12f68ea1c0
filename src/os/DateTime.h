#pragma once
// Local calendar date-time with milliseconds. Differences are in milliseconds (double).
// Tests can pin "now" with setNowForTest.
#include <cstdint>
#include <optional>

namespace cb {

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    // The device's local clock.
    static DateTime now();
    static void setNowForTest(std::optional<DateTime> fixed);
    // Moves a pinned "now" forward (tests of time-outs).
    static void advanceNowForTest(int64_t milliseconds);

    // Milliseconds since 0001-01-01 00:00:00.000 in this calendar (proleptic Gregorian).
    [[nodiscard]] int64_t totalMilliseconds() const;
    static DateTime fromTotalMilliseconds(int64_t ms);
    // (*this - earlier) in milliseconds.
    [[nodiscard]] double millisecondsSince(const DateTime& earlier) const {
        return double(totalMilliseconds() - earlier.totalMilliseconds());
    }
    [[nodiscard]] DateTime addMilliseconds(int64_t ms) const { return fromTotalMilliseconds(totalMilliseconds() + ms); }
    bool operator==(const DateTime&) const = default;
};

}  // namespace cb
