// The local date-time from the POSIX wall clock, as the toolkit counts it.
#pragma once

namespace platform {

// Days since 1899-12-30 in local time, the fraction the time of day.
double PosixLocalDateTime();

}  // namespace platform
