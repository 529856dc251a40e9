// What the SDL backend's sounds send to the device, recorded by SDL's disk audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_audio.h"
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
    PutU32(out, platform::sdl::kAudioRate);
    PutU32(out, platform::sdl::kAudioRate);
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
        out.insert(out.end(), platform::sdl::kAudioChannels, MuLawToLinear(code));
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

constexpr std::size_t kFrameBytes = 2 * platform::sdl::kAudioChannels;

std::int16_t SampleAt(const std::string& recording, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(recording[at]) |
                                     static_cast<std::uint8_t>(recording[at + 1]) << 8);
}

// Whether the recording holds these samples at `at`. SDL converts through floating point,
// which may take one step off a sample; anything more is a fault.
bool HoldsAt(const std::string& recording, std::size_t at, const std::vector<std::int16_t>& samples) {
    if (at + 2 * samples.size() > recording.size()) return false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(SampleAt(recording, at + 2 * i) - samples[i]) > 1) return false;
    }
    return true;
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
    platform_->PlayWave("Pattern", MuLawWave(codes));

    const std::string recording = RecordingEndingWith(expected.back());
    const std::size_t start = SilentFrames(recording, 0) * kFrameBytes;
    EXPECT_TRUE(HoldsAt(recording, start, expected));
    const std::size_t end = start + 2 * expected.size();
    EXPECT_EQ(SilentFrames(recording, end), (recording.size() - end) / kFrameBytes);
}

TEST_F(DiskAudioTest, ANewSoundReplacesTheOneStillQueued) {
    // Five seconds of one level: far more than can play before the next sound arrives.
    const std::vector<std::uint8_t> longCodes(5 * platform::sdl::kAudioRate, 0x20);
    const std::vector<std::uint8_t> shortCodes = Pattern(500);
    const std::vector<std::int16_t> longFrame = DeviceSamples({0x20});
    const std::vector<std::int16_t> shortSamples = DeviceSamples(shortCodes);
    platform_->PlayWave("Long", MuLawWave(longCodes));
    platform_->PlayWave("Short", MuLawWave(shortCodes));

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

}  // namespace
