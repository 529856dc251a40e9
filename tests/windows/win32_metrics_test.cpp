// Pixel scale per monitor dpi, layout coordinates of scaled points, and local date-time numbers.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_metrics.h"

namespace {

using platform::win32::DateTimeOf;
using platform::win32::PixelScale;
using platform::win32::ToLayout;

// Below 192 dpi the scale is 1, so 125 %, 150 % and 175 % stay 1:1. From 192 up it is the whole
// multiple of 96 rounded down: 287 gives 2 and 288 gives 3. At 384 it gives 4, so the cap of three
// that the window tests see is not applied here.
TEST(PixelScaleTest, WholeMultiplesFromTwoHundredPercentOnlyFractionalScalesStayOneToOne) {
    struct Case {
        unsigned dpi;
        int scale;
    };
    for (const Case& c :
         {Case{96, 1}, Case{120, 1}, Case{144, 1}, Case{168, 1}, Case{191, 1}, Case{192, 2},
          Case{240, 2}, Case{287, 2}, Case{288, 3}, Case{336, 3}, Case{384, 4}})
        EXPECT_EQ(PixelScale(c.dpi), c.scale) << c.dpi << " dpi";
}

// Floor division rather than C++ truncation. -1 at scale 2 gives -1, not 0; -3 gives -2; 1521
// gives 760, the last layout column of a 761-wide frame.
TEST(ToLayoutTest, RoundsDownAlsoLeftOfTheWindow) {
    struct Case {
        int client, scale, layout;
    };
    for (const Case& c : {Case{0, 2, 0}, Case{1, 2, 0}, Case{2, 2, 1}, Case{21, 2, 10},
                          Case{1521, 2, 760}, Case{-1, 2, -1}, Case{-2, 2, -1}, Case{-3, 2, -2},
                          Case{8, 3, 2}, Case{-3, 1, -3}, Case{760, 1, 760}})
        EXPECT_EQ(ToLayout(c.client, c.scale), c.layout) << c.client << " at " << c.scale;
}

TEST(DateTimeOfTest, CountsDaysFromTheEighteenNinetyNineEpochWithTheTimeAsFraction) {
    struct Case {
        int year, month, day, hour, minute, second, ms;
        double expected;
    };
    // Day 0 is 30 December 1899, so 1 January 1900 is 2. 1 March 1900 is 2 + 31 + 28 = 61, because
    // no leap day is counted. 6:00 adds 0.25 and 18:00 adds 0.75. The last case is one millisecond
    // before 1 January 2027, which is 1/86,400,000 of a day.
    for (const Case& c :
         {Case{1899, 12, 30, 0, 0, 0, 0, 0.0}, Case{1900, 1, 1, 0, 0, 0, 0, 2.0},
          Case{1900, 3, 1, 0, 0, 0, 0, 61.0},  // 1900 has no 29 February
          Case{2000, 1, 1, 0, 0, 0, 0, 36526.0}, Case{2000, 2, 29, 6, 0, 0, 0, 36585.25},
          Case{2024, 2, 29, 18, 0, 0, 0, 45351.75},
          Case{2026, 12, 31, 23, 59, 59, 999, 46388.0 - 1.0 / 86'400'000}})
        EXPECT_DOUBLE_EQ(DateTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms),
                         c.expected)
            << c.year << "-" << c.month << "-" << c.day;
}

// The system's own conversion, over every day of a long span, at a time with seconds in it.
TEST(DateTimeOfTest, AgreesWithTheSystemConversionDayByDay) {
    // Starts at 1980-01-01 13:07:45, so each sample carries hours, minutes and seconds as a
    // fraction.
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
    // 86,400 s times 10,000,000 ticks of 100 ns in a second.
    constexpr unsigned long long kDay = 864'000'000'000ULL;  // in 100 ns
    // Steps 7 days at a time through 60 x 366 = 21,960 days, which gives 3,138 samples that span
    // leap years and many month ends.
    for (int i = 0; i < 60 * 366; i += 7) {
        ULARGE_INTEGER now = at;
        now.QuadPart += kDay * static_cast<unsigned long long>(i);
        // Written back into the FILETIME because the system converts from that structure, not from
        // the 64-bit sum.
        file.dwLowDateTime = now.LowPart;
        file.dwHighDateTime = now.HighPart;
        SYSTEMTIME t{};
        ASSERT_TRUE(FileTimeToSystemTime(&file, &t));
        double expected = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &expected));
        // The system rounds to whole seconds, as this time has no milliseconds.
        ASSERT_NEAR(
            DateTimeOf(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds),
            expected, 1e-9)
            << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
}

}  // namespace
