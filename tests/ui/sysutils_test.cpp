// Date-time formatting and the random generator.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/headless/headless_platform.h"
#include "ui/application.h"
#include "ui/sysutils.h"

namespace {
constexpr double kSecond = 1.0 / 86400.0;

// Random and Randomize draw from the current application's generator.
class RandomGenerator : public ::testing::Test {
protected:
    platform::HeadlessPlatform platform;
    ui::TApplication app{platform};
};
}  // namespace

TEST(FormatNnSs, ShowsMinutesAndSecondsWithinTheHourWithFractionsCutOff) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {59, "00:59"},
        {2 * 60 + 5, "02:05"},
        {59 * 60 + 59, "59:59"},
        {3600, "00:00"},
        {3601, "00:01"},
        {59.999, "00:59"},
        {0.4, "00:00"},
        {25 * 3600 + 61, "01:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::FormatNnSs(c.seconds * kSecond), c.text) << c.seconds << " s";
    // A date-time on a real day keeps only its time of day.
    EXPECT_EQ(ui::FormatNnSs(46000.0 + (3 * 3600 + 7 * 60 + 9) * kSecond), "07:09");
}

TEST_F(RandomGenerator, DrawsStayInRangeAndCoverIt) {
    ui::Randomize();
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = ui::Random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(RandomGenerator, AReplacementSourceServesItsApplicationOnly) {
    class Fixed : public ui::RandomSource {
    public:
        void Seed(std::uint64_t) override {}
        int Next(int range) override { return range - 1; }
    };
    {
        platform::HeadlessPlatform other;
        ui::TApplication scripted(other);
        scripted.SetRandomSource(std::make_unique<Fixed>());
        ui::Randomize();
        for (int i = 0; i < 20; ++i) ASSERT_EQ(ui::Random(16), 15);
    }
    // The next application starts with a generator of its own, not the one left behind.
    platform::HeadlessPlatform fresh;
    ui::TApplication next(fresh);
    ui::Randomize();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(ui::Random(16));
    EXPECT_GT(seen.size(), 1u);
}
