// The local date-time from the POSIX wall clock: days since 1899-12-30, local time.
#include "platform/posix_time.h"

#include <cstdint>
#include <ctime>

#include "platform/common/date_time.h"

namespace platform {

double PosixLocalDateTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return common::DateTimeOf(
        static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000, local.tm_gmtoff);
}

}  // namespace platform
