// Opening, feeding, closing and reopening the sound device; sounds decoded once per format.
#include "platform/sound/audio_session.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/diagnostic.h"

namespace platform::sound {
namespace {

// Deleter that returns the buffer from SDL_LoadWAV_RW through SDL_FreeWAV on every path out of
// Converted, the failed conversions included.
struct WaveFree {
    void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

void Complain(const char* what, std::string_view name) {
    Diagnose(std::string("cannot ") + what + " sound " + std::string(name) + ": " + SDL_GetError());
}

}  // namespace

AudioSession::AudioSession(std::unique_ptr<AudioDevice> device, AudioTiming timing, Clock clock)
    : device_(std::move(device)), timing_(timing), clock_(std::move(clock)) {}

AudioSession::~AudioSession() { Close(); }

void AudioSession::Close() {
    if (!open_) return;
    device_->Close();
    open_.reset();
    drainedAt_.reset();
}

// Stamps failedAt_ so that EnsureOpen makes no new attempt until retryMs has passed.
void AudioSession::Fail(const std::string& why) {
    // Said once until sound works again: a missing server must not fill the terminal.
    if (!complained_) Diagnose("no sound: " + why);
    complained_ = true;
    failedAt_ = clock_();
}

// Reopens a device that went away only on a later call, once the retry wait is over.
bool AudioSession::EnsureOpen() {
    if (open_) {
        if (!device_->Lost()) return true;
        Close();
        Fail("the sound device went away");
        return false;
    }
    // For example, with retryMs 2000 and a failure at 10000, every call before 12000 returns false
    // without touching the device.
    if (failedAt_ && clock_() < *failedAt_ + timing_.retryMs) return false;
    std::string error;
    open_ = device_->Open(error);
    if (!open_) {
        Fail(error.empty() ? "no sound device" : error);
        return false;
    }
    failedAt_.reset();
    // A later failure is reported again, since sound worked in between.
    complained_ = false;
    return true;
}

void AudioSession::Play(const Sound& sound) {
    if (!EnsureOpen()) return;
    const std::vector<std::uint8_t>& samples = Converted(sound);
    if (samples.empty()) return;
    device_->Replace(samples);
    // The linger in Tick counts from the moment this sound has run out, not from an earlier one.
    drainedAt_.reset();
}

// Returns the time at which Tick should next be called, or nothing once the device is closed.
std::optional<std::uint64_t> AudioSession::Tick() {
    if (!open_) return std::nullopt;
    const std::uint64_t now = clock_();
    if (device_->Lost()) {
        Close();
        Fail("the sound device went away");
        return std::nullopt;
    }
    if (const std::uint32_t queued = device_->Queued(); queued > 0) {
        drainedAt_.reset();
        // Asleep until about when the queue will have run out.
        const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(open_->rate) *
                                             static_cast<std::uint64_t>(open_->channels) *
                                             SDL_AUDIO_BITSIZE(open_->format) / 8;
        // For example, 44100 Hz stereo 16-bit gives 176400 bytes a second, so 88200 bytes queued
        // means 500 ms. A format with zero size falls back to minPollMs.
        const std::uint64_t left = bytesPerSecond ? queued * 1000ull / bytesPerSecond : 0;
        return now + std::max(left, timing_.minPollMs);
    }
    // Once the queue is empty, the device stays open for lingerMs and is then closed.
    if (!drainedAt_) drainedAt_ = now;
    if (now < *drainedAt_ + timing_.lingerMs) return *drainedAt_ + timing_.lingerMs;
    Close();
    return std::nullopt;
}

// Needs open_ to be set, as it is after EnsureOpen in Play.
const std::vector<std::uint8_t>& AudioSession::Converted(const Sound& sound) {
    // A device reopened in another format needs every sound converted again.
    if (cacheFormat_ != open_) {
        cache_.clear();
        cacheFormat_ = open_;
    }
    // Keyed by the address and size of the wave bytes, so only the same bytes at the same place
    // share an entry.
    auto key = std::make_pair(sound.wave.data(), sound.wave.size());
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    // Inserted before decoding, so a sound that fails is tried and reported only once per format.
    std::vector<std::uint8_t>& out = cache_[key];  // stays empty when the sound is unusable

    SDL_RWops* source = SDL_RWFromConstMem(sound.wave.data(), static_cast<int>(sound.wave.size()));
    SDL_AudioSpec format{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    // The 1 lets SDL close the source itself.
    if (!source || !SDL_LoadWAV_RW(source, 1, &format, &raw, &length)) {
        Complain("decode", sound.name);
        return out;
    }
    std::unique_ptr<Uint8, WaveFree> decoded(raw);

    // Converted as a whole once: a stream fed one large piece would lose its tail.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, open_->format,
                          static_cast<Uint8>(open_->channels), open_->rate) < 0) {
        Complain("convert", sound.name);
        return out;
    }
    // len_mult leaves room for a conversion that grows the data in place.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(length) *
                                   static_cast<std::size_t>(cvt.len_mult));
    std::copy(decoded.get(), decoded.get() + length, work.begin());
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Complain("convert", sound.name);
        return out;
    }
    // Without a conversion, the decoded length stands.
    work.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length);
    out = std::move(work);
    return out;
}

}  // namespace platform::sound
