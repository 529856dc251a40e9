// The SDL output device, and the thread that feeds it, closes it when idle and reopens it.
#include "platform/sound/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::sound {
namespace {

class SdlDevice final : public AudioDevice {
public:
    ~SdlDevice() override { Close(); }

    std::optional<AudioFormat> Open(std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return std::nullopt;
        }
        SDL_AudioSpec desired{};
        desired.freq = kAudioRate;
        desired.format = AUDIO_S16SYS;
        desired.channels = kAudioChannels;
        desired.samples = kAudioBufferFrames;
        SDL_AudioSpec obtained{};
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device_ == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return std::nullopt;
        }
        return AudioFormat{obtained.format, obtained.channels, obtained.freq};
    }

    void Close() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Replace(std::span<const std::uint8_t> samples) override {
        SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size()));
        SDL_PauseAudioDevice(device_, 0);
    }

    std::uint32_t Queued() override { return SDL_GetQueuedAudioSize(device_); }

    bool Lost() override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> SdlAudioDevice() { return std::make_unique<SdlDevice>(); }

// What the caller and the thread share; the thread keeps it alive if it is left behind.
struct WavePlayer::Shared {
    Shared(std::unique_ptr<AudioDevice> device, AudioTiming timing, AudioSession::Clock time)
        : clock(std::move(time)), session(std::move(device), timing, clock) {}

    void Run() {
        std::unique_lock lock(mutex);
        std::optional<std::uint64_t> due;
        for (;;) {
            if (due) {
                const auto wait = std::chrono::milliseconds(*due - std::min(*due, clock()));
                wake.wait_for(lock, wait, [&] { return stopping || pending.has_value(); });
            } else {
                wake.wait(lock, [&] { return stopping || pending.has_value(); });
            }
            if (stopping) break;
            std::optional<Sound> sound = std::exchange(pending, std::nullopt);
            // The device is never touched under the lock: Play must not wait on it.
            lock.unlock();
            if (sound) session.Play(*sound);
            due = session.Tick();
            lock.lock();
        }
        lock.unlock();
        session.Close();
        // SDL keeps per-thread state (its error text) that it frees by itself only for
        // threads it started.
        SDL_TLSCleanup();
        lock.lock();
        finished = true;
        done.notify_all();
    }

    AudioSession::Clock clock;
    AudioSession session;  // touched by the thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::optional<Sound> pending;
    bool stopping = false;
    bool finished = false;
    bool abandoned = false;
    std::thread thread;
};

WavePlayer::WavePlayer(std::unique_ptr<AudioDevice> device, AudioTiming timing,
                       AudioSession::Clock clock) {
    // The quit signals are the display backend's to watch, whichever it is; set here, on the
    // caller's thread, before the device's thread can start SDL's audio.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!clock) clock = [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); };
    shared_ = std::make_shared<Shared>(std::move(device), timing, std::move(clock));
}

WavePlayer::~WavePlayer() { Stop(std::chrono::milliseconds(500)); }

void WavePlayer::Play(std::string_view name, std::span<const std::uint8_t> wave) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    // Started with the first sound, so a game played silently never has the thread.
    if (!shared_->thread.joinable()) {
        shared_->thread = std::thread([keep = shared_] { keep->Run(); });
    }
    shared_->pending = Sound{name, wave};
    shared_->wake.notify_one();
}

bool WavePlayer::Stop(std::chrono::milliseconds grace) {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_one();
    if (shared_->abandoned) return false;
    if (!shared_->thread.joinable()) return true;
    if (!shared_->done.wait_for(lock, grace, [&] { return shared_->finished; })) {
        shared_->thread.detach();
        shared_->abandoned = true;
        return false;
    }
    lock.unlock();
    shared_->thread.join();
    return true;
}

void QuitSdlIfSoundAlone() {
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace platform::sound
