// Pure arithmetic of the Windows backend: pixel scale, layout coordinates, date-time numbers.
#include "platform/win32/win32_metrics.h"

#include <cstdint>

namespace platform::win32 {

int PixelScale(unsigned dpi) { return dpi >= 192 ? static_cast<int>(dpi / 96) : 1; }

int ToLayout(int client, int scale) {
    if (scale <= 1) return client;
    return client >= 0 ? client / scale : -((-client + scale - 1) / scale);
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil), exact for every year the system clock can hold.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

double DateTimeOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    constexpr std::int64_t kUnixEpochDay = 25'569;  // 1970-01-01 counted from 1899-12-30
    constexpr double kDayMs = 86'400'000.0;
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixEpochDay;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(days) + static_cast<double>(ms) / kDayMs;
}

}  // namespace platform::win32
