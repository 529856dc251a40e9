// The life of the sound device: opened for a sound, closed once idle, reopened after a loss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sound {

// Asked of the device: signed 16-bit native-endian samples, which it must accept; it may
// change the rate and the channel count.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBufferFrames = 1024;

// The sample layout a device took (SDL_AudioFormat, channels, frames per second).
struct AudioFormat {
    std::uint16_t format = 0;
    int channels = 0;
    int rate = 0;
    bool operator==(const AudioFormat&) const = default;
};

// One output device at a time. Every call comes from the player's own thread, so any of them
// may take as long as the sound server makes it take.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Nothing, with the reason in `error`, when there is no device to be had.
    virtual std::optional<AudioFormat> Open(std::string& error) = 0;
    virtual void Close() = 0;
    // Drops whatever is still queued, queues these samples and lets the device run.
    virtual void Replace(std::span<const std::uint8_t> samples) = 0;
    // Bytes queued and not yet taken by the device.
    virtual std::uint32_t Queued() = 0;
    // The device went away (the sound server quit, the card was unplugged).
    virtual bool Lost() = 0;
};

struct AudioTiming {
    // A device left running this long after its queue drained takes the next sound within
    // one buffer; after it, the device closes, so an idle game has no audio thread awake.
    std::uint64_t lingerMs = 2000;
    // After a failed open or a lost device, sounds stay silent this long before the next
    // attempt, so a missing server costs at most one attempt per interval.
    std::uint64_t retryMs = 3000;
    // The shortest sleep between looks at a playing device's queue.
    std::uint64_t minPollMs = 20;
};

// A sound as the platform hands it over: a whole RIFF WAVE that outlives the program's use.
struct Sound {
    std::string_view name;
    std::span<const std::uint8_t> wave;
};

// The device's state machine, driven from one thread: Play for each sound, Tick whenever the
// time it last asked for has come.
class AudioSession {
public:
    using Clock = std::function<std::uint64_t()>;

    AudioSession(std::unique_ptr<AudioDevice> device, AudioTiming timing, Clock clock);
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Opens the device when it is closed and no recent failure forbids it, then replaces
    // whatever plays with this sound.
    void Play(const Sound& sound);
    // Looks after a running device: notices a loss, closes it once idle. Returns when to look
    // again, or nothing when only the next sound matters.
    std::optional<std::uint64_t> Tick();
    // Closes the device, if open.
    void Close();
    bool IsOpen() const { return open_.has_value(); }

private:
    bool EnsureOpen();
    void Fail(const std::string& why);
    const std::vector<std::uint8_t>& Converted(const Sound& sound);

    std::unique_ptr<AudioDevice> device_;
    AudioTiming timing_;
    Clock clock_;
    std::optional<AudioFormat> open_;
    std::optional<std::uint64_t> failedAt_;
    std::optional<std::uint64_t> drainedAt_;
    bool complained_ = false;
    std::optional<AudioFormat> cacheFormat_;
    // Sounds are embedded resources, so their address identifies them for the whole run.
    std::map<std::pair<const std::uint8_t*, std::size_t>, std::vector<std::uint8_t>> cache_;
};

}  // namespace platform::sound
