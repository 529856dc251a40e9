// Plays RIFF WAVE sounds on an SDL audio device that is opened on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sdl {

// Asked of the device: signed 16-bit native-endian samples, which it must accept; it may
// change the rate and the channel count.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

class WavePlayer {
public:
    WavePlayer() = default;
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Replaces whatever is still queued with this sound. Without a device it does nothing.
    void Play(std::string_view name, std::span<const std::uint8_t> wave);

private:
    enum class State { Closed, Open, Failed };

    bool EnsureOpen();
    const std::vector<std::uint8_t>& Converted(std::string_view name,
                                               std::span<const std::uint8_t> wave);

    State state_ = State::Closed;
    bool subsystem_ = false;
    std::uint32_t device_ = 0;
    std::uint16_t format_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    // Sounds are embedded resources, so their address identifies them for the whole run.
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<std::uint8_t>> cache_;
};

}  // namespace platform::sdl
