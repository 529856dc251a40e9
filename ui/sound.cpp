// Resource lookup for sounds, and the synthesised default tone.
#include "ui/sound.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "ui/application.h"
#include "ui/resources.h"

namespace ui {
namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Byte by byte: GCC 12 warns wrongly about a range insert into a small vector here.
void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

// 0.15 s of a soft two-partial tone at 22050 Hz, 16-bit mono, with short fades.
std::vector<std::uint8_t> MakeDefaultSound() {
    constexpr unsigned rate = 22050, frames = rate * 15 / 100;
    std::vector<std::uint8_t> w;
    PutTag(w, "RIFF");
    Put32(w, 36 + frames * 2);
    PutTag(w, "WAVEfmt ");
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 1);
    Put32(w, rate);
    Put32(w, rate * 2);
    Put16(w, 2);
    Put16(w, 16);
    PutTag(w, "data");
    Put32(w, frames * 2);
    for (unsigned i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade = std::min({1.0, t / 0.01, (0.15 - t) / 0.04});
        const double s = 0.3 * fade *
                         (std::sin(2 * std::numbers::pi * 880 * t) +
                          0.3 * std::sin(2 * std::numbers::pi * 1320 * t));
        Put16(w, static_cast<unsigned>(static_cast<std::int16_t>(std::lround(s * 32767))) & 0xFFFF);
    }
    return w;
}

}  // namespace

std::span<const std::uint8_t> DefaultSound() {
    static const std::vector<std::uint8_t> sound = MakeDefaultSound();
    return sound;
}

void PlaySoundResource(std::string_view name) {
    std::span<const std::uint8_t> wave = FindResource("WAVE", name);
    if (wave.empty())
        Application->Platform().PlayWave("default", DefaultSound());
    else
        Application->Platform().PlayWave(name, wave);
}

}  // namespace ui
