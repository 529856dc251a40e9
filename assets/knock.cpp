// The move sound's generator: the build machine writes its WAVE with it, and the page makes the
// same samples with it when a block first moves.
#include "knock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "media/wave.h"
#include "synthesis.h"

namespace assets {
namespace {

constexpr double kPi = std::numbers::pi;

// A damped sine: one resonance of a struck body.
struct Mode {
    double hz, amplitude, decay;  // decay: seconds to fall by 1/e
};

}  // namespace

// A block sliding into place: a quiet brush of noise, then the knock of wood on wood.
std::vector<float> Knock() {
    constexpr int kFrames = 4800;
    constexpr double kImpact = 0.046;
    Random random(0x4B4E4F43);
    const std::array<Mode, 5> modes{{{180, 0.55, 0.032},
                                     {495, 0.90, 0.024},
                                     {1010, 0.45, 0.014},
                                     {1690, 0.28, 0.009},
                                     {2630, 0.16, 0.005}}};
    std::array<std::vector<double>, 2> channel;
    for (int c = 0; c < 2; ++c) {
        auto& out = channel[static_cast<std::size_t>(c)];
        out.assign(kFrames, 0.0);
        // The right ear hears the knock a fraction of a millisecond later and a little duller.
        const double delay = c == 0 ? 0.0 : 0.00035;
        const double brightness = c == 0 ? 1.0 : 0.85;
        double brush = 0, click = 0;
        for (int i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(i) / kKnockRate;
            // Sliding: low-passed noise that grows as the block speeds up, stops at the impact.
            brush += 0.08 * (random.Signed() - brush);
            const double slide =
                t < kImpact ? 0.30 * std::pow(std::sin(0.5 * kPi * t / kImpact), 2) : 0.0;
            double s = slide * brush;
            const double since = t - kImpact - delay;
            if (since >= 0) {
                const double attack = Smoothstep(0.0, 0.0012, since);
                for (std::size_t m = 0; m < modes.size(); ++m) {
                    const Mode& mode = modes[m];
                    const double amp = mode.amplitude * (m >= 2 ? brightness : 1.0);
                    // Wood settles a touch lower in pitch as the ring dies.
                    const double hz = mode.hz * (1 - 0.015 * (1 - std::exp(-since / 0.02)));
                    s += attack * amp * std::exp(-since / mode.decay) *
                         std::sin(2 * kPi * hz * since);
                }
                // The contact click: a very short burst of bright noise.
                click += 0.5 * (random.Signed() - click);
                s += 0.35 * brightness * std::exp(-since / 0.0015) * click;
            }
            out[static_cast<std::size_t>(i)] = s;
        }
    }
    double peak = 0;
    for (const auto& out : channel) {
        for (double s : out) peak = std::max(peak, std::fabs(s));
    }
    std::vector<float> interleaved;
    interleaved.reserve(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kKnockRate;
        const double fade = 1 - Smoothstep(0.19, 0.2177, t);  // nothing left to cut at the end
        for (const auto& out : channel) {
            interleaved.push_back(
                static_cast<float>(0.72 / peak * fade * out[static_cast<std::size_t>(i)]));
        }
    }
    return interleaved;
}

std::vector<std::uint8_t> MoveWave() {
    return media::EncodeWave(media::kWaveMuLaw, 2, kKnockRate, Knock());
}

}  // namespace assets
