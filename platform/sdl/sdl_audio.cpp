// Decodes each sound once into the device's format and queues it, newest first.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace platform::sdl {
namespace {

// Hands the buffer allocated by SDL_LoadWAV_RW to SDL_FreeWAV, so every early return in Converted
// releases the decoded sound.
struct WaveFree {
    void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

}  // namespace

// Releases only what EnsureOpen acquired: device_ stays 0 when no device opened, and subsystem_
// stays false when SDL_InitSubSystem failed.
WavePlayer::~WavePlayer() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns true only once the device is open; every later call answers from state_ without calling
// SDL again.
bool WavePlayer::EnsureOpen() {
    if (state_ != State::Closed) return state_ == State::Open;
    // One attempt per run: a missing device or sound server means a silent game, not a
    // stall on every click.
    state_ = State::Failed;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tavra: no sound: %s\n", SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec desired{};
    desired.freq = kAudioRate;
    desired.format = AUDIO_S16SYS;
    desired.channels = kAudioChannels;
    desired.samples = 1024;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        std::fprintf(stderr, "tavra: no sound: %s\n", SDL_GetError());
        return false;
    }
    // The obtained format, channel count and rate may differ from the request, so Converted
    // converts to these rather than to the constants.
    format_ = obtained.format;
    channels_ = obtained.channels;
    rate_ = obtained.freq;
    state_ = State::Open;
    return true;
}

// Gives the sound in the device's format, decoded on its first request and cached by address and
// length; a failed decode or conversion leaves an empty entry, so it is never retried.
const std::vector<std::uint8_t>& WavePlayer::Converted(std::string_view name,
                                                       std::span<const std::uint8_t> wave) {
    auto key = std::make_pair(wave.data(), wave.size());
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    std::vector<std::uint8_t>& out = cache_[key];  // stays empty when the sound is unusable

    SDL_RWops* source = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    SDL_AudioSpec format{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    // Passing 1 as freesrc makes SDL close the RWops itself, on success or failure.
    if (!source || !SDL_LoadWAV_RW(source, 1, &format, &raw, &length)) {
        std::fprintf(stderr, "tavra: cannot decode sound %.*s: %s\n",
                     static_cast<int>(name.size()), name.data(), SDL_GetError());
        return out;
    }
    std::unique_ptr<Uint8, WaveFree> decoded(raw);

    // Converted as a whole once: a stream fed one large piece would lose its tail.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, format_,
                          static_cast<Uint8>(channels_), rate_) < 0) {
        std::fprintf(stderr, "tavra: cannot convert sound %.*s: %s\n",
                     static_cast<int>(name.size()), name.data(), SDL_GetError());
        return out;
    }
    // Conversion runs in place and may grow the data, so the buffer holds len_mult times the
    // input: 1000 decoded bytes with len_mult 4 need 4000.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(length) *
                                   static_cast<std::size_t>(cvt.len_mult));
    std::copy(decoded.get(), decoded.get() + length, work.begin());
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        std::fprintf(stderr, "tavra: cannot convert sound %.*s: %s\n",
                     static_cast<int>(name.size()), name.data(), SDL_GetError());
        return out;
    }
    // With no conversion needed the decoded bytes already match the device, so the original length
    // stays; otherwise len_cvt is the converted length.
    work.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length);
    out = std::move(work);
    return out;
}

void WavePlayer::Play(std::string_view name, std::span<const std::uint8_t> wave) {
    if (!EnsureOpen()) return;
    const std::vector<std::uint8_t>& samples = Converted(name, wave);
    if (samples.empty()) return;
    // Clearing first makes a new sound cut off the previous one rather than play after it.
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size()));
    // SDL opens devices paused; unpausing an already running device changes nothing.
    SDL_PauseAudioDevice(device_, 0);
}

}  // namespace platform::sdl
