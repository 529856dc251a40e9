// The game clock: started by the first move, ticking each second, showing minutes and seconds
// within the hour.
#include <cstdint>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

constexpr double kMinute = 1.0 / 1440;

struct Step {
    double clockShift;  // days the wall clock is moved first
    std::uint64_t ms;   // then time passes on both clocks
    const char* shown;  // DisplayTime afterwards
};

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
};

class ClockTest : public test_support::GameTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTest, TheDisplayFollowsTheTimeSinceTheFirstMove) {
    StartGame(test_support::kMixed, test_support::BlankInto(5));
    Wait(7000);  // before the first move the clock stands still
    ASSERT_EQ(form->DisplayTime->Caption, "00:00");
    PressCell(4);
    ASSERT_TRUE(form->Timer1->Enabled);
    for (const Step& s : GetParam().steps) {
        if (s.clockShift != 0) platform.SetDateTime(platform.LocalDateTime() + s.clockShift);
        Wait(s.ms);
        EXPECT_EQ(form->DisplayTime->Caption, s.shown);
        EXPECT_GE(form->Elapsed, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, ClockTest,
    ::testing::Values(
        ClockCase{"EverySecond", {{0, 1000, "00:01"}, {0, 1000, "00:02"}, {0, 1000, "00:03"}}},
        ClockCase{"NotBeforeTheSecondIsDue", {{0, 999, "00:00"}, {0, 1, "00:01"}}},
        ClockCase{"FractionsAreCutOff", {{0, 1999, "00:01"}}},
        ClockCase{"MinutesAndSeconds", {{0, 754000, "12:34"}}},
        ClockCase{"MinutesWrapEveryHour", {{0, 3605000, "00:05"}}},
        ClockCase{"WallClockSetForward", {{0, 2000, "00:02"}, {10 * kMinute, 1000, "10:03"}}},
        ClockCase{"WallClockSetBackALittle",
                  {{0, 10000, "00:10"}, {-5 * kMinute / 60, 1000, "00:06"}}},
        // Set back past the first move, the display carries on from the last time it showed.
        ClockCase{"WallClockSetBackPastTheFirstMove",
                  {{0, 3000, "00:03"},
                   {-60 * kMinute, 1000, "00:03"},
                   {0, 1000, "00:04"},
                   {0, 57000, "01:01"}}},
        ClockCase{"WallClockSetBackTwice",
                  {{0, 5000, "00:05"},
                   {-2 * kMinute, 1000, "00:05"},
                   {-10 * kMinute / 60, 2000, "00:05"},
                   {0, 1000, "00:06"}}}),
    [](const ::testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

using ClockStartTest = test_support::GameTest;

TEST_F(ClockStartTest, TheFirstMoveTakesTheWallClockAndLaterMovesDoNot) {
    StartGame(test_support::kMixed, test_support::BlankInto(5));
    platform.SetDateTime(46100.25);
    PressCell(4);
    EXPECT_DOUBLE_EQ(form->StartTime, 46100.25);
    Wait(2000);
    PressCell(5);  // the same tile back: a second move
    ASSERT_EQ(form->MoveCount, 2);
    EXPECT_DOUBLE_EQ(form->StartTime, 46100.25);
    Wait(1000);
    EXPECT_EQ(form->DisplayTime->Caption, "00:03");
}

}  // namespace
