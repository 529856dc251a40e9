// The completion sound's generator: the build machine writes its WAVE with it, and the page
// makes the same samples with it when the sound is first played.
#include "chime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "media/wave.h"
#include "synthesis.h"

namespace assets {
namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

// The puzzle is solved: a bright chime that swells in, then rings away slowly.
std::vector<float> Chime() {
    constexpr int kFrames = 35803;
    constexpr double kSwell = 0.30, kRing = 0.80;
    const double length = static_cast<double>(kFrames) / kChimeRate;
    struct Partial {
        double hz, amplitude, decayScale;
    };
    // G5 with a bell's slightly stretched overtones, and the fifth above sounding with it.
    // Each tone has a faintly detuned twin, which gives the slow shimmer of a real bell.
    const std::array<Partial, 8> partials{{{784.0, 1.00, 1.0},
                                           {784.7, 0.30, 1.0},
                                           {1176.0, 0.55, 0.9},
                                           {1176.9, 0.15, 0.9},
                                           {1572.0, 0.35, 0.6},
                                           {2358.0, 0.18, 0.45},
                                           {3292.0, 0.10, 0.35},
                                           {4236.0, 0.05, 0.25}}};
    std::vector<double> out(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kChimeRate;
        double s = 0;
        for (const Partial& p : partials) {
            const double env = t < kSwell ? std::pow(std::sin(0.5 * kPi * t / kSwell), 2)
                                          : std::exp(-(t - kSwell) / (kRing * p.decayScale));
            s += p.amplitude * env * std::sin(2 * kPi * p.hz * t);
        }
        s *= 1 - Smoothstep(length - 0.35, length, t);
        out[static_cast<std::size_t>(i)] = s;
    }
    double peak = 0;
    for (double s : out) peak = std::max(peak, std::fabs(s));
    std::vector<float> samples;
    samples.reserve(kFrames);
    for (double s : out) samples.push_back(static_cast<float>(0.8 / peak * s));
    return samples;
}

std::vector<std::uint8_t> CompletionWave() {
    return media::EncodeWave(media::kWaveFloat, 1, kChimeRate, Chime());
}

}  // namespace assets
