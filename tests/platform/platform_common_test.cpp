// The policies the backends share: layout pixels, changed rectangles, centring, HiDPI scale and
// date-time numbers, each as a table of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/common/date_time.h"
#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"

namespace {

using platform::Rect;
namespace common = platform::common;

::testing::AssertionResult SameRect(const Rect& actual, const Rect& expected) {
    // All four fields must match; on failure both rectangles are printed in {x, y, width, height}
    // form.
    if (actual.x == expected.x && actual.y == expected.y && actual.width == expected.width &&
        actual.height == expected.height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "{" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height
           << "}, expected {" << expected.x << ", " << expected.y << ", " << expected.width << ", "
           << expected.height << "}";
}

// ToLayoutPixel divides by the scale and rounds toward minus infinity, not toward zero. So -3 at 2
// gives -2, and -1 gives -1. A scale of 0 leaves the value unchanged, as a scale of 1 does.
TEST(LayoutPixels, DevicePixelsRoundDownAlsoLeftOfAndAboveTheWindow) {
    struct Case {
        int device, scale, layout;
    };
    for (const Case& c :
         {Case{0, 2, 0}, Case{1, 2, 0}, Case{2, 2, 1}, Case{21, 2, 10}, Case{1521, 2, 760},
          Case{-1, 2, -1}, Case{-2, 2, -1}, Case{-3, 2, -2}, Case{8, 3, 2}, Case{-4, 3, -2},
          Case{-3, 1, -3}, Case{760, 1, 760}, Case{-7, 0, -7}})
        EXPECT_EQ(common::ToLayoutPixel(c.device, c.scale), c.layout)
            << c.device << " at " << c.scale;
}

// Floor division for any sign. -257 / 256 is -2, where C++ division gives -1. INT_MIN + 1 over 2
// also floors to INT_MIN / 2, and neither extreme overflows.
TEST(LayoutPixels, FloorDivisionOfFixedPointAndExtremes) {
    struct Case {
        int a, b, quotient;
    };
    // Wayland's 24.8 fixed-point coordinates: 256 to a pixel.
    for (const Case& c : {Case{255, 256, 0}, Case{256, 256, 1}, Case{-1, 256, -1},
                          Case{-256, 256, -1}, Case{-257, 256, -2}, Case{INT_MAX, 2, INT_MAX / 2},
                          Case{INT_MIN, 2, INT_MIN / 2}, Case{INT_MIN + 1, 2, INT_MIN / 2}})
        EXPECT_EQ(common::FloorDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
}

// The start is floored and the end rounded up, so every touched layout pixel is covered. For {3,
// 5, 2, 2} at 2, x runs 3 to 5, giving layout 1 to 3, and y runs 5 to 7, giving layout 2 to 4. The
// result is {1, 2, 2, 2}.
TEST(LayoutPixels, ARepaintedDeviceRectangleIsCoveredByWholeLayoutPixels) {
    struct Case {
        Rect device;
        int scale;
        Rect layout;
    };
    for (const Case& c :
         {Case{{0, 0, 1522, 1124}, 2, {0, 0, 761, 562}}, Case{{3, 5, 2, 2}, 2, {1, 2, 2, 2}},
          Case{{4, 4, 2, 2}, 2, {2, 2, 1, 1}}, Case{{-3, 0, 4, 3}, 3, {-1, 0, 2, 1}},
          Case{{7, 9, 5, 1}, 1, {7, 9, 5, 1}}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_TRUE(SameRect(common::CoveringLayoutRect(c.device, c.scale), c.layout));
    }
}

// ClipToFrame intersects the rectangle with the frame from the origin. {-5, -7, 20, 20} keeps
// right edge 15 and bottom edge 13, giving {0, 0, 15, 13}. A result with no area, whether from
// outside placement or a zero or negative size, is the default Rect.
TEST(ChangedRectangle, IsClippedToItsFrame) {
    struct Case {
        const char* what;
        Rect changed;
        Rect clipped;
    };
    const Case cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"the whole frame", {0, 0, 761, 562}, {0, 0, 761, 562}},
        {"over the left and top edges", {-5, -7, 20, 20}, {0, 0, 15, 13}},
        {"over the right and bottom edges", {750, 550, 100, 100}, {750, 550, 11, 12}},
        {"larger than the frame every way", {-100, -100, 2000, 2000}, {0, 0, 761, 562}},
        {"right of the frame", {761, 0, 10, 10}, {}},
        {"above the frame", {0, -10, 10, 10}, {}},
        {"empty", {5, 5, 0, 10}, {}},
        {"negative size", {5, 5, -3, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameRect(common::ClipToFrame(c.changed, 761, 562), c.clipped));
    }
    // A zero-sized frame leaves nothing of any rectangle.
    EXPECT_TRUE(SameRect(common::ClipToFrame({0, 0, 10, 10}, 0, 0), {}));
}

// Union returns the bounding box. {0, 0, 2, 2} with {10, 5, 3, 3} reaches right edge 13 and bottom
// edge 8. A rectangle with zero width or height is ignored wherever it lies, and two empty ones
// give the default Rect.
TEST(ChangedRectangle, UnitesWithAnotherAndIgnoresEmptyOnes) {
    struct Case {
        const char* what;
        Rect a, b, united;
    };
    const Case cases[] = {
        {"apart", {0, 0, 2, 2}, {10, 5, 3, 3}, {0, 0, 13, 8}},
        {"one inside the other", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {"overlapping", {5, 5, 10, 10}, {0, 8, 8, 10}, {0, 5, 15, 13}},
        {"an empty first", {100, 100, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"an empty second", {1, 2, 3, 4}, {-50, -50, 0, 9}, {1, 2, 3, 4}},
        {"both empty", {3, 3, 0, 5}, {9, 9, 4, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameRect(common::Union(c.a, c.b), c.united));
    }
}

// CentreOver centres the box on the owner, rounding down, then clamps it into the work area. Over
// {1800, 900, 761, 562}, a 300 x 120 box centres at (2030, 1121) and is pulled back to (1620,
// 920). A box larger than the area sits at the area's top-left. An empty work area means no
// clamping: (-270, -79).
TEST(Centring, ABoxSitsCentredOverItsOwnerInsideTheWorkArea) {
    struct Case {
        const char* what;
        Rect owner;
        int width, height;
        Rect workArea;
        int x, y;
    };
    const Rect screen{0, 0, 1920, 1080}, work{0, 0, 1920, 1040};
    const Case cases[] = {
        {"a main window on its display", screen, 761, 562, work, 579, 259},
        {"a box over its window", {100, 100, 761, 562}, 300, 120, work, 330, 321},
        {"a box over a window near the far corner",
         {1800, 900, 761, 562},
         300,
         120,
         work,
         1620,
         920},
        {"a box over a window off the near corner", {-500, -300, 761, 562}, 300, 120, work, 0, 0},
        {"a window larger than a small screen", {0, 0, 640, 480}, 761, 562, {0, 0, 640, 480}, 0, 0},
        {"larger than a work area below a panel",
         {0, 0, 640, 480},
         761,
         562,
         {0, 30, 640, 450},
         0,
         30},
        {"too tall only", {0, 0, 2000, 500}, 761, 562, {0, 0, 2000, 500}, 619, 0},
        {"a work area on a second monitor",
         {1920, 0, 1280, 1024},
         761,
         562,
         {1920, 0, 1280, 984},
         2179,
         231},
        {"an unknown work area", {-500, -300, 761, 562}, 300, 120, {}, -270, -79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const common::Point at = common::CentreOver(c.owner, c.width, c.height, c.workArea);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

// ScaleForDpi is the dpi over 96, rounded down and kept between 1 and 3. So 191.9 gives 1 and 288
// gives 3. NaN gives 1 and infinity gives 3.
TEST(HiDpi, WholeMultiplesOfNinetySixDpiFromTwoHundredPercentAtMostThree) {
    struct Case {
        double dpi;
        int scale;
    };
    for (const Case& c :
         {Case{0, 1}, Case{96, 1}, Case{120, 1}, Case{144, 1}, Case{168, 1}, Case{191.9, 1},
          Case{192, 2}, Case{240, 2}, Case{287, 2}, Case{288, 3}, Case{336, 3}, Case{384, 3},
          Case{960, 3}, Case{std::numeric_limits<double>::quiet_NaN(), 1},
          Case{std::numeric_limits<double>::infinity(), 3}})
        EXPECT_EQ(common::ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

// A desktop scale of zero or below means 1, and anything above 3 means 3. The scale then drops
// until 761 x 562 times it fits the work area, where an exact fit counts. Four on 1920 x 1200 caps
// to 3, but 2283 is too wide, so 2. A 0 x 0 work area skips the fit but not the cap.
TEST(HiDpi, TheDesktopsScaleAtMostThreeAndShrunkUntilTheWindowFits) {
    struct Case {
        const char* what;
        int desktop, workWidth, workHeight;
        int scale;
    };
    const Case cases[] = {
        {"1:1", 1, 3840, 2160, 1},
        {"twice", 2, 3840, 2160, 2},
        {"three times", 3, 3840, 2160, 3},
        {"four times is three", 4, 5120, 2880, 3},
        {"nothing said", 0, 3840, 2160, 1},
        {"nonsense", -2, 3840, 2160, 1},
        {"twice would not fit", 2, 1366, 768, 1},
        {"three times would not fit, twice does", 3, 2560, 1440, 2},
        {"four times on a screen for twice", 4, 1920, 1200, 2},
        {"exactly the work area", 2, 1522, 1124, 2},
        {"a pixel too narrow", 2, 1521, 1124, 1},
        {"a pixel too short", 2, 1522, 1123, 1},
        {"an unknown work area", 2, 0, 0, 2},
        {"an unknown work area caps too", 5, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::ChooseScale(c.desktop, 761, 562, c.workWidth, c.workHeight), c.scale);
    }
}

// Milliseconds in one day.
constexpr std::int64_t kDayMs = 86'400'000;

// Whole days count from 1899-12-30 and the time of day is the fraction, so 1900-01-01 is 2.
// 1900-03-01 is 2 + 31 + 28 = 61, which holds only if 1900 has no leap day.
TEST(DateTime, CountsDaysFromTheEighteenNinetyNineEpochWithTheTimeAsFraction) {
    struct Case {
        common::CivilTime local;
        double expected;
    };
    for (const Case& c :
         {Case{{1899, 12, 30, 0, 0, 0, 0}, 0.0}, Case{{1900, 1, 1, 0, 0, 0, 0}, 2.0},
          Case{{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 has no 29 February
          Case{{1970, 1, 1, 0, 0, 0, 0}, 25569.0}, Case{{2000, 1, 1, 0, 0, 0, 0}, 36526.0},
          Case{{2000, 2, 29, 6, 0, 0, 0}, 36585.25}, Case{{2024, 2, 29, 18, 0, 0, 0}, 45351.75},
          Case{{2026, 12, 31, 23, 59, 59, 999}, 46388.0 - 1.0 / kDayMs}})
        EXPECT_DOUBLE_EQ(common::DateTimeOf(c.local), c.expected)
            << c.local.year << "-" << c.local.month << "-" << c.local.day;
}

// The offset is added to the Unix time before counting days, and 1970-01-01 is day 25569. Results
// before midnight fall into the previous day: -3600 s gives 25568 + 23/24. An offset of 19800 s
// carries 22:13:20 past midnight to 03:43:20 the next day.
TEST(DateTime, FromTheEpochAndTheOffsetOfLocalTime) {
    struct Case {
        const char* what;
        std::int64_t epochMs, offsetSeconds;
        double expected;
    };
    const Case cases[] = {
        {"the epoch in UTC", 0, 0, 25569.0},
        {"the epoch an hour east", 0, 3600, 25569.0 + 1.0 / 24},
        {"the epoch an hour west: the day before", 0, -3600, 25568.0 + 23.0 / 24},
        {"a millisecond before the epoch", -1, 0, 25569.0 - 1.0 / kDayMs},
        {"a day before the epoch", -kDayMs, 0, 25568.0},
        {"1899-12-30", -25569 * kDayMs, 0, 0.0},
        {"2023-11-14 22:13:20 UTC", 1'700'000'000'000, 0,
         45244.0 + (22 * 3600 + 13 * 60 + 20) / 86400.0},
        {"the same in Kolkata", 1'700'000'000'000, 19800,
         45245.0 + (3 * 3600 + 43 * 60 + 20) / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(common::DateTimeOf(c.epochMs, c.offsetSeconds), c.expected);
    }
}

// Both inputs, checked against the standard library's calendar over every day of three centuries.
TEST(DateTime, CalendarAndEpochAgreeWithTheStandardCalendarDayByDay) {
    using namespace std::chrono;
    // 13:07:45.250 in milliseconds, added to every date so the fraction is checked as well.
    constexpr std::int64_t kTime = ((13 * 60 + 7) * 60 + 45) * 1000 + 250;
    // Days from the Unix epoch, covering 1870 to 2169.
    for (int d = -36'500; d <= 73'000; ++d) {
        // std::chrono turns the day count into a proleptic Gregorian year, month and day.
        const year_month_day date{sys_days{days{d}}};
        const common::CivilTime local{static_cast<int>(date.year()),
                                      static_cast<int>(static_cast<unsigned>(date.month())),
                                      static_cast<int>(static_cast<unsigned>(date.day())),
                                      13,
                                      7,
                                      45,
                                      250};
        const double expected = 25569.0 + d + static_cast<double>(kTime) / kDayMs;
        ASSERT_DOUBLE_EQ(common::DateTimeOf(local), expected) << d;
        // kDayMs is 64-bit, so d * kDayMs cannot overflow int at these day counts.
        ASSERT_DOUBLE_EQ(common::DateTimeOf(d * kDayMs + kTime, 0), expected) << d;
    }
}

}  // namespace
