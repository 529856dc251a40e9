// Plays RIFF WAVE sounds on an SDL audio device looked after by a thread of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/sound/audio_session.h"

namespace platform::sound {

// SDL's default output device; the audio subsystem is up only while the device is open, so
// that no driver thread (hot-plug polling included) runs while the game is silent.
std::unique_ptr<AudioDevice> SdlAudioDevice();

// Hands sounds to a thread that owns the device, so a sound server that is slow, hung or
// gone never holds up the caller.
class WavePlayer {
public:
    explicit WavePlayer(std::unique_ptr<AudioDevice> device = SdlAudioDevice(),
                        AudioTiming timing = {}, AudioSession::Clock clock = {});
    // Waits a moment for the device to close; a thread stuck in the sound server is left
    // behind (see Abandoned) rather than holding up the end of the program.
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Replaces whatever plays or waits to play with this sound, and returns at once. The
    // device opens with the first sound; without one, the sound is dropped.
    void Play(std::string_view name, std::span<const std::uint8_t> wave);

    // Stops the thread, waiting at most `grace`. False when it is stuck in the sound server:
    // it is then left to run, and SDL's audio must not be shut down under it.
    bool Stop(std::chrono::milliseconds grace);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// What SDL keeps beyond its subsystems, released where the sound was all SDL did (a backend that
// draws without SDL): called once the players are gone and none is stuck in the sound server.
void QuitSdlIfSoundAlone();

}  // namespace platform::sound
