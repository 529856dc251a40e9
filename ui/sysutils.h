// Run-time helpers the game uses: date-time formatting, integer text and the random generator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

// A date-time: days since 1899-12-30, local time, the time of day as the fraction.
using TDateTime = double;

// "nn:ss": minutes and seconds within the hour, two digits each, fractions of a second cut off.
std::string FormatNnSs(TDateTime value);
std::string IntToStr(int value);
// The current local date and time, from the application's platform.
TDateTime Now();

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint64_t seed) = 0;
    // Uniform in 0 .. range - 1.
    virtual int Next(int range) = 0;
};

// The program's generator: a Mersenne Twister, seeded by Randomize.
std::unique_ptr<RandomSource> MakeClockSeededRandom();

// Seeds the application's generator from the clock (tests replace it with
// TApplication::SetRandomSource to script their draws).
void Randomize();
// A uniform integer from 0 to range - 1, from the application's generator.
int Random(int range);

}  // namespace ui
