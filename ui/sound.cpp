// Resource lookup for sounds, and the synthesised default tone.
#include "ui/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "media/wave.h"
#include "ui/application.h"
#include "ui/resources.h"

namespace ui {
namespace {

// 0.15 s of a soft two-partial tone at 22050 Hz, 16-bit mono, with short fades.
std::vector<std::uint8_t> MakeDefaultSound() {
    // 22050 * 15 / 100 is 3307 frames in integer division.
    constexpr unsigned rate = 22050, frames = rate * 15 / 100;
    std::vector<float> samples(frames);
    for (unsigned i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Rises over the first 10 ms and falls over the last 40 ms: t = 0.005 gives 0.5, and so
        // does t = 0.13. The peak is 0.3 * 1.3 = 0.39.
        const double fade = std::min({1.0, t / 0.01, (0.15 - t) / 0.04});
        samples[i] = static_cast<float>(0.3 * fade *
                                        (std::sin(2 * std::numbers::pi * 880 * t) +
                                         0.3 * std::sin(2 * std::numbers::pi * 1320 * t)));
    }
    return media::EncodeWave(media::kWavePcm, 1, rate, samples);
}

}  // namespace

std::span<const std::uint8_t> DefaultSound() {
    // Built on the first call only; the returned span refers to this static for the rest of the
    // run.
    static const std::vector<std::uint8_t> sound = MakeDefaultSound();
    return sound;
}

void PlaySoundResource(std::string_view name) {
    std::span<const std::uint8_t> wave = FindResource("WAVE", name);
    // An empty span, for a missing resource or one with no bytes, falls back to the tone.
    if (wave.empty())
        Application->Platform().PlayWave("default", DefaultSound());
    else
        Application->Platform().PlayWave(name, wave);
}

}  // namespace ui
