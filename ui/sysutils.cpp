// Date-time formatting on whole milliseconds, and a clock-seeded Mersenne Twister.
#include "ui/sysutils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "ui/application.h"

namespace ui {

std::string FormatNnSs(TDateTime value) {
    // The time of day in whole milliseconds, as the class library rounds date-times.
    const double fraction = std::abs(value - std::trunc(value));
    auto ms = static_cast<long long>(std::llround(fraction * 86400000.0)) % 86400000LL;
    const long long seconds = ms / 1000;
    // Both fields are below 60, so "mm:ss" and its terminator always fit in 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (seconds / 60) % 60, seconds % 60);
    return text;
}

std::string IntToStr(int value) { return std::to_string(value); }

TDateTime Now() { return Application->Now(); }

namespace {

class ClockSeededRandom : public RandomSource {
public:
    void Seed(std::uint64_t seed) override { engine_.seed(seed); }
    int Next(int range) override {
        // A range of zero or less returns 0 without advancing the engine.
        if (range <= 0) return 0;
        return std::uniform_int_distribution<int>(0, range - 1)(engine_);
    }

private:
    // Seeded with 0 until Seed runs, so draws made before Randomize are the same on every run.
    std::mt19937_64 engine_{0};
};

}  // namespace

std::unique_ptr<RandomSource> MakeClockSeededRandom() {
    return std::make_unique<ClockSeededRandom>();
}

void Randomize() {
    // Mixes the wall clock with the steady clock, so the seed changes even when one of them
    // repeats.
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count() ^
                       std::chrono::steady_clock::now().time_since_epoch().count();
    Application->Randomness().Seed(static_cast<std::uint64_t>(ticks));
}

int Random(int range) { return Application->Randomness().Next(range); }

}  // namespace ui
