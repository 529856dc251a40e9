// Hearing the game: the length of a WAVE file and the disk audio driver's recording.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/sound/sdl_audio.h"

namespace e2e {

// Length in seconds of a WAVE file's sound; 0 when it is not a readable WAVE file.
double WaveSeconds(const std::filesystem::path& path);

// What the game's disk audio driver writes: 16-bit frames of the device's channels, in real
// time, silence included, while the device is open. The driver writes into a pipe and a
// reader keeps everything, so the record spans every time the game opened its device (each
// open would start a plain file afresh).
class AudioFile {
public:
    static constexpr std::size_t kFrame = 2 * platform::sound::kAudioChannels;
    static constexpr std::size_t kBytesPerSecond = kFrame * platform::sound::kAudioRate;

    AudioFile() = default;
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Makes the pipe at `at` for the driver and starts keeping what is written into it.
    bool Start(const std::filesystem::path& at);
    const std::filesystem::path& Path() const { return path_; }

    std::string Data() const;
    // Bytes written so far, in whole frames.
    std::size_t Size() const;
    static std::size_t Bytes(double seconds);
    // Non-zero samples from `from` on.
    static std::size_t Sounding(const std::string& data, std::size_t from);
    // Seconds from the first to the last non-zero sample after `from`.
    static double SoundingSpan(const std::string& data, std::size_t from);
    // Waits until the record ends in `seconds` of pure silence; the size then.
    std::optional<std::size_t> QuietSize(double seconds = 0.5) const;

private:
    std::filesystem::path path_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string data_;
};

}  // namespace e2e
