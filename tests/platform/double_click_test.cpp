// The double-click rule of the backends whose input (no click count) leaves it to them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/double_click.h"

namespace {

// One press fed to the rule, with the answer the rule must give.
struct Press {
    int window, button, x, y;
    std::uint64_t atMs;
    bool doubleClick;                                     // what the rule must answer
    int slop = platform::common::DoubleClickRule::kSlop;  // a mouse's, unless a finger's
};

struct Case {
    const char* name;
    std::vector<Press> presses;
};

using Rule = platform::common::DoubleClickRule;
// One millisecond past the limit; a press exactly kTimeMs later still counts, as the second case
// shows.
constexpr auto kLate = Rule::kTimeMs + 1;
// One pixel beyond the slop. A second press offset by kSlop on both axes at once still counts as a
// double.
constexpr int kFar = Rule::kSlop + 1;
constexpr int kFinger = Rule::kFingerSlop;

// A double ends the pair, so the next press is single. A late press becomes the first of a new
// pair. A finger's larger slop lets a press count that a mouse's would refuse.
const Case kCases[] = {
    {"SecondPressSoonAndCloseIsDouble", {{1, 0, 10, 10, 1000, false}, {1, 0, 10, 10, 1200, true}}},
    {"EdgesOfTimeAndPlaceStillCount",
     {{1, 0, 10, 10, 1000, false},
      {1, 0, 10 + Rule::kSlop, 10 - Rule::kSlop, 1000 + Rule::kTimeMs, true}}},
    {"TooLateIsASinglePress", {{1, 0, 10, 10, 1000, false}, {1, 0, 10, 10, 1000 + kLate, false}}},
    {"TooFarIsASinglePress",
     {{1, 0, 10, 10, 1000, false},
      {1, 0, 10 + kFar, 10, 1100, false},
      {1, 0, 10 + kFar, 10 + kFar, 1200, false}}},
    {"AFingerMayLandAFingertipAway",
     {{1, 0, 10, 10, 1000, false, kFinger},
      {1, 0, 10 + kFinger, 10 - kFinger, 1300, true, kFinger}}},
    {"AFingerFurtherAwayIsASinglePress",
     {{1, 0, 50, 50, 1000, false, kFinger},
      {1, 0, 50 + kFinger + 1, 50, 1100, false, kFinger},
      {1, 0, 50 + kFinger + 1, 50 - kFinger - 1, 1200, false, kFinger}}},
    {"AMouseAFingertipAwayIsASinglePress",
     {{1, 0, 10, 10, 1000, false}, {1, 0, 10 + kFinger, 10, 1100, false}}},
    {"OtherButtonIsASinglePress", {{1, 0, 10, 10, 1000, false}, {1, 2, 10, 10, 1100, false}}},
    {"OtherWindowIsASinglePress", {{1, 0, 10, 10, 1000, false}, {2, 0, 10, 10, 1100, false}}},
    {"ThirdPressStartsANewPair",
     {{1, 0, 10, 10, 1000, false},
      {1, 0, 10, 10, 1100, true},
      {1, 0, 10, 10, 1200, false},
      {1, 0, 10, 10, 1300, true}}},
    {"LatePressStartsAPairOfItsOwn",
     {{1, 0, 10, 10, 1000, false},
      {1, 0, 10, 10, 1000 + kLate, false},
      {1, 0, 10, 10, 1100 + kLate, true}}},
};

class DoubleClickRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(DoubleClickRuleTest, AnswersEachPress) {
    // A fresh rule for each case, because the answer depends on the presses fed before it, in
    // order.
    Rule rule;
    int index = 0;
    for (const Press& p : GetParam().presses) {
        EXPECT_EQ(rule.Press(p.window, p.button, p.x, p.y, p.atMs, p.slop), p.doubleClick)
            << "press " << index;
        ++index;
    }
}

// Each case's name becomes its test suffix, so names must be unique, valid identifiers.
INSTANTIATE_TEST_SUITE_P(Presses, DoubleClickRuleTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
