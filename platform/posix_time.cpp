// The local date-time from the POSIX wall clock: days since 1899-12-30, local time.
#include "platform/posix_time.h"

#include <cstdint>
#include <ctime>

namespace platform {

double PosixLocalDateTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    constexpr std::int64_t kDayMs = 86'400'000;
    constexpr std::int64_t kUnixEpochDay = 25'569;  // 1970-01-01 counted from 1899-12-30
    const std::int64_t ms =
        (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1'000'000;
    // Floor division: a moment before 1970 still lands in its own day.
    std::int64_t day = ms / kDayMs;
    std::int64_t inDay = ms % kDayMs;
    if (inDay < 0) {
        inDay += kDayMs;
        --day;
    }
    return static_cast<double>(day + kUnixEpochDay) +
           static_cast<double>(inDay) / static_cast<double>(kDayMs);
}

}  // namespace platform
