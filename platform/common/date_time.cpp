// Date-time numbers from a calendar date or from the epoch, one formula for every clock.
#include "platform/common/date_time.h"

namespace platform::common {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kUnixEpochDay = 25'569;  // 1970-01-01 counted from 1899-12-30

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil), exact for every year a system clock can hold.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

double DateTimeOf(const CivilTime& local) {
    const std::int64_t days = DaysFromCivil(local.year, static_cast<unsigned>(local.month),
                                            static_cast<unsigned>(local.day));
    const std::int64_t ms =
        ((static_cast<std::int64_t>(local.hour) * 60 + local.minute) * 60 + local.second) * 1000 +
        local.millisecond;
    return DateTimeOf(days * kDayMs + ms, 0);
}

double DateTimeOf(std::int64_t epochMs, std::int64_t utcOffsetSeconds) {
    const std::int64_t ms = epochMs + utcOffsetSeconds * 1000;
    // Floor division: the fraction is the time of day also before 1970.
    std::int64_t day = ms / kDayMs;
    std::int64_t inDay = ms % kDayMs;
    if (inDay < 0) {
        inDay += kDayMs;
        --day;
    }
    return static_cast<double>(day + kUnixEpochDay) +
           static_cast<double>(inDay) / static_cast<double>(kDayMs);
}

}  // namespace platform::common
