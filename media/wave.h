// RIFF WAVE files: parsing the chunks, decoding samples, and writing the kinds the game ships.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace media {

constexpr std::uint16_t kWavePcm = 1;
constexpr std::uint16_t kWaveFloat = 3;
constexpr std::uint16_t kWaveMuLaw = 7;

// One channel's entry in a PEAK chunk.
struct WavePeak {
    float value = 0;
    std::uint32_t frame = 0;
};

struct WaveInfo {
    std::uint16_t formatTag = 0;  // for WAVE_FORMAT_EXTENSIBLE, the tag of its sub-format
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::size_t frames = 0;  // whole frames in the data chunk
    bool hasFact = false;
    std::uint32_t factFrames = 0;
    bool hasPeak = false;
    std::vector<WavePeak> peaks;  // one per channel when the PEAK chunk is complete
    std::span<const std::uint8_t> data;
};

// Empty for anything that is not a complete WAVE file with "fmt " and "data" chunks, including
// a chunk that claims more bytes than the file holds.
std::optional<WaveInfo> ParseWave(std::span<const std::uint8_t> bytes);

// Interleaved samples in -1..1 for PCM 8/16/24/32, float 32/64 and mu-law; empty otherwise.
std::vector<float> DecodeSamples(const WaveInfo& info);

// ITU-T G.711 mu-law, to and from a sample in -1..1.
std::uint8_t MuLawEncode(float sample);
float MuLawDecode(std::uint8_t code);

// Writes interleaved samples in -1..1. PCM is 16-bit in the plain 44-byte layout. Mu-law (8-bit)
// and IEEE float (32-bit) get the chunks other programs expect of a non-PCM file: an 18-byte
// "fmt ", "fact" with the frame count, and a "PEAK" chunk giving each channel's loudest sample.
// Empty for other tags.
std::vector<std::uint8_t> EncodeWave(std::uint16_t formatTag, int channels, int sampleRate,
                                     std::span<const float> samples);

}  // namespace media
