// What the SDL backend's sounds send to the device, recorded by SDL's disk audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "test_support.h"

namespace {

using test_support::SavedVariable;

// The G.711 mu-law expansion, written out independently of SDL.
std::int16_t MuLawToLinear(std::uint8_t code) {
    const int inverted = static_cast<std::uint8_t>(~code);
    const int magnitude = (((inverted & 0x0F) << 3) + 0x84) << ((inverted & 0x70) >> 4);
    return static_cast<std::int16_t>((inverted & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A mono mu-law RIFF WAVE at the device's rate, so only the channel count changes.
std::vector<std::uint8_t> MuLawWave(const std::vector<std::uint8_t>& codes) {
    const auto frames = static_cast<std::uint32_t>(codes.size());
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutU32(out, 4 + (8 + 18) + (8 + 4) + 8 + frames + (frames & 1));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 18);
    PutU16(out, 7);  // mu-law
    PutU16(out, 1);
    PutU32(out, platform::sound::kAudioRate);
    PutU32(out, platform::sound::kAudioRate);
    PutU16(out, 1);
    PutU16(out, 8);
    PutU16(out, 0);
    out.insert(out.end(), {'f', 'a', 'c', 't'});
    PutU32(out, 4);
    PutU32(out, frames);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, frames);
    out.insert(out.end(), codes.begin(), codes.end());
    if (frames & 1) out.push_back(0);
    return out;
}

// The device's samples for those codes: each decoded sample on every channel.
std::vector<std::int16_t> DeviceSamples(const std::vector<std::uint8_t>& codes) {
    std::vector<std::int16_t> out;
    for (std::uint8_t code : codes) {
        out.insert(out.end(), platform::sound::kAudioChannels, MuLawToLinear(code));
    }
    return out;
}

// Every mu-law code except the two that mean silence, so the sound stands out of it.
std::vector<std::uint8_t> Pattern(std::size_t frames) {
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; codes.size() < frames; ++i) {
        const auto code = static_cast<std::uint8_t>(i);
        if (code != 0x7F && code != 0xFF) codes.push_back(code);
    }
    return codes;
}

constexpr std::size_t kFrameBytes = 2 * platform::sound::kAudioChannels;

std::int16_t SampleAt(const std::string& recording, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(recording[at]) |
                                     static_cast<std::uint8_t>(recording[at + 1]) << 8);
}

// Whether the recording holds these samples at `at`. SDL converts through floating point,
// which may take one step off a sample; anything more is a fault.
bool HoldsAt(const std::string& recording, std::size_t at,
             const std::vector<std::int16_t>& samples) {
    if (at + 2 * samples.size() > recording.size()) return false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(SampleAt(recording, at + 2 * i) - samples[i]) > 1) return false;
    }
    return true;
}

// Bytes of silence at the start of a recording.
std::size_t SilentFramesFrom(const std::string& recording) {
    std::size_t at = 0;
    while (at + kFrameBytes <= recording.size() &&
           std::all_of(recording.begin() + static_cast<std::ptrdiff_t>(at),
                       recording.begin() + static_cast<std::ptrdiff_t>(at + kFrameBytes),
                       [](char byte) { return byte == 0; }))
        at += kFrameBytes;
    return at;
}

class DiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        output_ = temp_.path() / "device.raw";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);  // a few times faster than real time
        std::string error;
        platform_ = platform::CreateSdlPlatform(error);
        ASSERT_NE(platform_, nullptr) << error;
    }

    // The device writes silence all along; waits until a sound ending in `last` and a stretch
    // of silence after it have been written, and returns the whole recording.
    std::string RecordingEndingWith(std::int16_t last) {
        std::string recording;
        const bool written = test_support::Eventually([&] {
            recording = test_support::ReadFile(output_);
            const auto end = recording.find_last_not_of('\0');
            if (end == std::string::npos) return false;
            const std::size_t frame = end / kFrameBytes * kFrameBytes;
            return std::abs(SampleAt(recording, frame) - last) <= 1 &&
                   recording.size() >= frame + kFrameBytes + 16384;
        });
        EXPECT_TRUE(written) << "recorded " << recording.size() << " bytes without the sound";
        return recording;
    }

    // Frames of silence from `at` on.
    static std::size_t SilentFrames(const std::string& recording, std::size_t at) {
        std::size_t frames = 0;
        while (at + kFrameBytes <= recording.size() &&
               std::all_of(recording.begin() + static_cast<std::ptrdiff_t>(at),
                           recording.begin() + static_cast<std::ptrdiff_t>(at + kFrameBytes),
                           [](char byte) { return byte == 0; })) {
            at += kFrameBytes;
            ++frames;
        }
        return frames;
    }

    test_support::TempDir temp_;
    SavedVariable video_{"SDL_VIDEODRIVER"}, driver_{"SDL_AUDIODRIVER"};
    SavedVariable file_{"SDL_DISKAUDIOFILE"}, delay_{"SDL_DISKAUDIODELAY"};
    std::filesystem::path output_;
    std::unique_ptr<platform::Platform> platform_;
};

TEST_F(DiskAudioTest, SendsTheDecodedSamplesAndNothingElse) {
    const std::vector<std::uint8_t> codes = Pattern(700);
    const std::vector<std::int16_t> expected = DeviceSamples(codes);
    // The bytes outlive the playback, as the embedded sounds do.
    const std::vector<std::uint8_t> wave = MuLawWave(codes);
    platform_->PlayWave("Pattern", wave);

    const std::string recording = RecordingEndingWith(expected.back());
    const std::size_t start = SilentFrames(recording, 0) * kFrameBytes;
    EXPECT_TRUE(HoldsAt(recording, start, expected));
    const std::size_t end = start + 2 * expected.size();
    EXPECT_EQ(SilentFrames(recording, end), (recording.size() - end) / kFrameBytes);
}

TEST_F(DiskAudioTest, ANewSoundReplacesTheOneStillQueued) {
    // Five seconds of one level: far more than can play before the next sound arrives.
    const std::vector<std::uint8_t> longCodes(5 * platform::sound::kAudioRate, 0x20);
    const std::vector<std::uint8_t> shortCodes = Pattern(500);
    const std::vector<std::int16_t> longFrame = DeviceSamples({0x20});
    const std::vector<std::int16_t> shortSamples = DeviceSamples(shortCodes);
    const std::vector<std::uint8_t> longWave = MuLawWave(longCodes);
    const std::vector<std::uint8_t> shortWave = MuLawWave(shortCodes);
    platform_->PlayWave("Long", longWave);
    platform_->PlayWave("Short", shortWave);

    const std::string recording = RecordingEndingWith(shortSamples.back());
    // Silence, perhaps the beginning of the long sound, perhaps silence, the short sound whole,
    // then silence to the end.
    std::size_t at = SilentFrames(recording, 0) * kFrameBytes;
    std::size_t longFrames = 0;
    while (HoldsAt(recording, at, longFrame)) {
        at += kFrameBytes;
        ++longFrames;
    }
    EXPECT_LT(longFrames, longCodes.size());
    at += SilentFrames(recording, at) * kFrameBytes;
    EXPECT_TRUE(HoldsAt(recording, at, shortSamples));
    at += 2 * shortSamples.size();
    EXPECT_EQ(SilentFrames(recording, at), (recording.size() - at) / kFrameBytes);
}

// The device's life, on a device that only records what it is asked.
namespace life {

using platform::sound::AudioDevice;
using platform::sound::AudioFormat;
using platform::sound::AudioSession;
using platform::sound::AudioTiming;

struct DeviceLog {
    std::mutex mutex;
    std::vector<std::uint64_t> opens;  // the clock at each attempt
    int closes = 0;
    std::vector<std::size_t> replaced;  // bytes of each sound handed over
    std::uint32_t queued = 0;
    bool failOpen = false;
    bool lost = false;
    // While set, Open waits until it is cleared: a sound server that does not answer.
    bool hang = false;
    std::condition_variable released;
};

class FakeDevice final : public AudioDevice {
public:
    FakeDevice(std::shared_ptr<DeviceLog> log, const std::uint64_t* now)
        : log_(std::move(log)), now_(now) {}

    std::optional<AudioFormat> Open(std::string& error) override {
        std::unique_lock lock(log_->mutex);
        log_->opens.push_back(now_ ? *now_ : 0);
        log_->released.wait(lock, [&] { return !log_->hang; });
        if (log_->failOpen) {
            error = "refused";
            return std::nullopt;
        }
        log_->lost = false;
        return AudioFormat{AUDIO_S16SYS_VALUE, platform::sound::kAudioChannels,
                           platform::sound::kAudioRate};
    }
    void Close() override {
        std::lock_guard lock(log_->mutex);
        ++log_->closes;
    }
    void Replace(std::span<const std::uint8_t> samples) override {
        std::lock_guard lock(log_->mutex);
        log_->replaced.push_back(samples.size());
        log_->queued = static_cast<std::uint32_t>(samples.size());
    }
    std::uint32_t Queued() override {
        std::lock_guard lock(log_->mutex);
        return log_->queued;
    }
    bool Lost() override {
        std::lock_guard lock(log_->mutex);
        return log_->lost;
    }

    // Native-endian signed 16-bit, as SDL names it (AUDIO_S16SYS), without SDL's header here.
    static constexpr std::uint16_t AUDIO_S16SYS_VALUE =
        std::endian::native == std::endian::little ? 0x8010 : 0x9010;

private:
    std::shared_ptr<DeviceLog> log_;
    const std::uint64_t* now_;
};

constexpr AudioTiming kTiming{.lingerMs = 2000, .retryMs = 3000, .minPollMs = 20};

class SessionTest : public ::testing::Test {
protected:
    SessionTest()
        : log_(std::make_shared<DeviceLog>()),
          session_(std::make_unique<FakeDevice>(log_, &now_), kTiming, [this] { return now_; }) {}

    void Play(const std::vector<std::uint8_t>& wave) { session_.Play({"Sound", wave}); }

    std::uint64_t now_ = 1000;
    std::shared_ptr<DeviceLog> log_;
    AudioSession session_;
    const std::vector<std::uint8_t> knock_ = MuLawWave(Pattern(441));
    const std::vector<std::uint8_t> chime_ = MuLawWave(Pattern(882));
};

TEST_F(SessionTest, ADrainedDeviceRunsOnForTheLingerThenCloses) {
    Play(knock_);
    ASSERT_EQ(log_->opens.size(), 1u);
    ASSERT_EQ(log_->replaced, (std::vector<std::size_t>{441 * kFrameBytes}));
    // While the queue holds a sound, the session looks again no later than its end.
    const auto playing = session_.Tick();
    ASSERT_TRUE(playing);
    EXPECT_GT(*playing, now_);
    EXPECT_LE(*playing, now_ + kTiming.minPollMs + 10);

    now_ += 10;
    log_->queued = 0;
    EXPECT_EQ(session_.Tick(), now_ + kTiming.lingerMs);
    // A sound in the linger goes to the running device: no second open, nothing closed.
    now_ += kTiming.lingerMs - 1;
    Play(chime_);
    EXPECT_EQ(log_->opens.size(), 1u);
    EXPECT_EQ(log_->closes, 0);
    EXPECT_EQ(log_->replaced.back(), 882 * kFrameBytes);

    log_->queued = 0;
    const auto due = session_.Tick();
    ASSERT_TRUE(due);
    now_ = *due;
    EXPECT_EQ(session_.Tick(), std::nullopt);
    EXPECT_EQ(log_->closes, 1);
    EXPECT_FALSE(session_.IsOpen());

    // The next sound opens it again at once: closing when idle is no failure.
    now_ += 1;
    Play(knock_);
    EXPECT_EQ(log_->opens.size(), 2u);
    EXPECT_TRUE(session_.IsOpen());
}

// A failed open or a lost device keeps the sound off for the retry interval, then the next
// sound tries again; sounds in between are dropped without touching the device.
struct RetryCase {
    const char* name;
    bool loseWhilePlaying;  // else the first open fails
};

class RetryTest : public SessionTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTest, ReopensOnALaterSoundAtMostOncePerInterval) {
    if (GetParam().loseWhilePlaying) {
        Play(knock_);
        ASSERT_TRUE(session_.IsOpen());
        log_->lost = true;
        EXPECT_EQ(session_.Tick(), std::nullopt);  // noticed while playing
        EXPECT_EQ(log_->closes, 1);
    } else {
        log_->failOpen = true;
        Play(knock_);
    }
    EXPECT_FALSE(session_.IsOpen());
    const std::uint64_t failedAt = now_;
    const std::size_t attempts = log_->opens.size();
    const std::size_t played = log_->replaced.size();

    log_->failOpen = false;  // the server is back, but only the interval lets us find out
    for (std::uint64_t later : {std::uint64_t{1}, kTiming.retryMs / 2, kTiming.retryMs - 1}) {
        now_ = failedAt + later;
        Play(knock_);
        EXPECT_EQ(log_->opens.size(), attempts) << later << " ms after the failure";
        EXPECT_FALSE(session_.IsOpen());
    }
    EXPECT_EQ(session_.Tick(), std::nullopt);  // nothing to look after meanwhile

    now_ = failedAt + kTiming.retryMs;
    Play(chime_);
    EXPECT_EQ(log_->opens.size(), attempts + 1);
    EXPECT_EQ(log_->opens.back(), now_);
    ASSERT_TRUE(session_.IsOpen());
    ASSERT_EQ(log_->replaced.size(), played + 1);
    EXPECT_EQ(log_->replaced.back(), 882 * kFrameBytes);

    // A failed retry starts a new interval from its own time.
    session_.Close();
    log_->failOpen = true;
    now_ += 1;
    Play(knock_);
    EXPECT_EQ(log_->opens.size(), attempts + 2);
    log_->failOpen = false;
    now_ += kTiming.retryMs - 1;
    Play(knock_);
    EXPECT_EQ(log_->opens.size(), attempts + 2);
}

INSTANTIATE_TEST_SUITE_P(Loss, RetryTest,
                         ::testing::Values(RetryCase{"OpenFails", false},
                                           RetryCase{"DeviceLost", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WavePlayerTest, AHungSoundServerNeverHoldsUpPlayAndTheNewestSoundWins) {
    auto log = std::make_shared<DeviceLog>();
    log->hang = true;
    const std::vector<std::uint8_t> first = MuLawWave(Pattern(300));
    const std::vector<std::uint8_t> second = MuLawWave(Pattern(600));
    {
        platform::sound::WavePlayer player(std::make_unique<FakeDevice>(log, nullptr));
        // Play runs on its own thread here only so that a fault fails the test instead of
        // hanging it; the bound is far beyond what Play may take.
        auto plays = std::async(std::launch::async, [&] {
            player.Play("First", first);
            ASSERT_TRUE(test_support::Eventually([&] {
                std::lock_guard lock(log->mutex);
                return log->opens.size() == 1;  // the device is being opened, and hangs
            }));
            player.Play("Second", second);
        });
        ASSERT_EQ(plays.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "Play waited for the sound server";
        plays.get();
        {
            std::lock_guard lock(log->mutex);
            log->hang = false;
        }
        log->released.notify_all();
        // The sound asked for while the open hung is the one that plays: the newest.
        EXPECT_TRUE(test_support::Eventually([&] {
            std::lock_guard lock(log->mutex);
            return !log->replaced.empty();
        }));
        std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->replaced.back(), 600 * kFrameBytes);
        EXPECT_EQ(log->opens.size(), 1u);
    }
    EXPECT_GE(log->closes, 1) << "the device is closed when the player goes";
}

TEST(WavePlayerTest, AStuckOpenIsLeftBehindAtTheEnd) {
    auto log = std::make_shared<DeviceLog>();
    log->hang = true;
    const std::vector<std::uint8_t> wave = MuLawWave(Pattern(300));
    auto player =
        std::make_unique<platform::sound::WavePlayer>(std::make_unique<FakeDevice>(log, nullptr));
    player->Play("Sound", wave);
    ASSERT_TRUE(test_support::Eventually([&] {
        std::lock_guard lock(log->mutex);
        return log->opens.size() == 1;
    }));
    EXPECT_FALSE(player->Stop(std::chrono::milliseconds(50)));
    player.reset();  // returns although the thread still hangs
    {
        std::lock_guard lock(log->mutex);
        log->hang = false;
    }
    log->released.notify_all();
    // Released, the abandoned thread ends by itself and closes what it opened.
    EXPECT_TRUE(test_support::Eventually([&] {
        std::lock_guard lock(log->mutex);
        return log->closes == 1;
    }));
}

// The real SDL device (the disk driver) is closed once idle, its thread gone with it.
TEST(WavePlayerTest, TheSdlDeviceClosesWhenIdle) {
    test_support::TempDir temp;
    SavedVariable driver{"SDL_AUDIODRIVER"}, file{"SDL_DISKAUDIOFILE"}, delay{"SDL_DISKAUDIODELAY"};
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (temp.path() / "device.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    const auto threads = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/task"))
            ++n;
        return n;
    };
    const std::size_t before = threads();
    const std::vector<std::uint8_t> wave = MuLawWave(Pattern(700));
    platform::sound::WavePlayer player(
        platform::sound::SdlAudioDevice(),
        AudioTiming{.lingerMs = 100, .retryMs = 3000, .minPollMs = 5});
    player.Play("Sound", wave);
    // Player thread and SDL's audio thread while the sound plays...
    EXPECT_TRUE(test_support::Eventually([&] { return threads() == before + 2; }));
    // ...then only the player's, asleep until the next sound.
    EXPECT_TRUE(test_support::Eventually([&] { return threads() == before + 1; }));
    const std::string recording = test_support::ReadFile(temp.path() / "device.raw");
    EXPECT_TRUE(HoldsAt(recording, SilentFramesFrom(recording), DeviceSamples(Pattern(700))));
}

}  // namespace life

}  // namespace
