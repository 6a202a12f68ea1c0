#include "os/DateTime.h"

#include <chrono>
#include <ctime>
#include "base/AppState.h"

namespace cb {
namespace {
struct Pinned {
    std::optional<DateTime> at;
};
std::optional<DateTime>& pinned() { return ownedState<Pinned>().at; }
// Days from 0001-01-01 to y-m-d (Howard Hinnant's civil algorithm, shifted).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;  // days since 1970-01-01
}
constexpr int64_t kEpochDays = 719162;  // days from 0001-01-01 to 1970-01-01
}  // namespace

DateTime DateTime::now() {
    if (pinned()) return *pinned();
    using namespace std::chrono;
    auto tp = system_clock::now();
    auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms % 1000)};
}

void DateTime::setNowForTest(std::optional<DateTime> fixed) { pinned() = fixed; }
void DateTime::advanceNowForTest(int64_t ms) {
    if (pinned()) pinned() = pinned()->addMilliseconds(ms);
}

int64_t DateTime::totalMilliseconds() const {
    int64_t days = daysFromCivil(year, unsigned(month), unsigned(day)) + kEpochDays;
    return ((days * 24 + hour) * 60 + minute) * 60000 + int64_t(second) * 1000 + millisecond;
}

DateTime DateTime::fromTotalMilliseconds(int64_t total) {
    int64_t days = total / 86400000;
    int64_t rest = total % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int64_t z = days - kEpochDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime out;
    out.year = int(y + (m <= 2));
    out.month = int(m);
    out.day = int(d);
    out.hour = int(rest / 3600000);
    out.minute = int(rest / 60000 % 60);
    out.second = int(rest / 1000 % 60);
    out.millisecond = int(rest % 1000);
    return out;
}

}  // namespace cb
