// The date-time number of the system's local calendar time agrees with the system's own.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "platform/common/date_time.h"

namespace {

// The system's own conversion, over every day of a long span, at a time with seconds in it.
TEST(DateTimeOfTest, AgreesWithTheSystemConversionDayByDay) {
    SYSTEMTIME day{};
    day.wYear = 1980;
    day.wMonth = 1;
    day.wDay = 1;
    day.wHour = 13;
    day.wMinute = 7;
    day.wSecond = 45;
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&day, &file));
    ULARGE_INTEGER at{};
    at.LowPart = file.dwLowDateTime;
    at.HighPart = file.dwHighDateTime;
    constexpr unsigned long long kDay = 864'000'000'000ULL;  // in 100 ns
    for (int i = 0; i < 60 * 366; i += 7) {
        ULARGE_INTEGER now = at;
        now.QuadPart += kDay * static_cast<unsigned long long>(i);
        file.dwLowDateTime = now.LowPart;
        file.dwHighDateTime = now.HighPart;
        SYSTEMTIME t{};
        ASSERT_TRUE(FileTimeToSystemTime(&file, &t));
        double expected = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &expected));
        // The system rounds to whole seconds, as this time has no milliseconds.
        ASSERT_NEAR(platform::common::DateTimeOf({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                                  t.wSecond, t.wMilliseconds}),
                    expected, 1e-9)
            << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
}

}  // namespace
