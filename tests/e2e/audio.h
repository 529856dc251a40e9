// Hearing the game: the length of a WAVE file and the disk audio driver's recording.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sdl/sdl_audio.h"

namespace e2e {

// Length in seconds of a WAVE file's sound; 0 when it is not a readable WAVE file.
double WaveSeconds(const std::filesystem::path& path);

// The disk audio driver's file: 16-bit frames of the device's channels, written in real time,
// silence included, once the game first plays a sound.
struct AudioFile {
    std::filesystem::path path;
    static constexpr std::size_t kFrame = 2 * platform::sdl::kAudioChannels;
    static constexpr std::size_t kBytesPerSecond = kFrame * platform::sdl::kAudioRate;

    std::string Data() const;
    // Bytes written so far, in whole frames.
    std::size_t Size() const;
    static std::size_t Bytes(double seconds);
    // Non-zero samples from `from` on.
    static std::size_t Sounding(const std::string& data, std::size_t from);
    // Seconds from the first to the last non-zero sample after `from`.
    static double SoundingSpan(const std::string& data, std::size_t from);
    // Waits until the device has written `seconds` of pure silence at the end; the size then.
    std::optional<std::size_t> QuietSize(double seconds = 0.5) const;
};

}  // namespace e2e
