// The toolkit's date-time number: days since 1899-12-30, the time of day as the fraction.
#pragma once

#include <cstdint>

namespace platform::common {

// A local calendar date and time of the proleptic Gregorian calendar, as a system clock gives it.
struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double DateTimeOf(const CivilTime& local);

// The local date-time of a moment in milliseconds since 1970-01-01 UTC, where local time is
// `utcOffsetSeconds` ahead of UTC (east positive). Moments before 1970 land in their own day.
double DateTimeOf(std::int64_t epochMs, std::int64_t utcOffsetSeconds);

}  // namespace platform::common
