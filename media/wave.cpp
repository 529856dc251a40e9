// RIFF WAVE reading and writing; every chunk size is checked against what the file really holds.
#include "media/wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/bytes.h"

namespace media {
namespace {

using namespace detail;

// Format tag whose real tag is carried in the extension of a longer fmt chunk; ParseWave replaces
// it with that tag when the chunk holds at least 26 bytes.
constexpr std::uint16_t kWaveExtensible = 0xFFFE;

// std::bit_cast, which not every C++20 library has yet (emscripten's lacks it).
template <typename To, typename From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Reads an IEEE float stored as four little-endian bytes by reinterpreting the bits, not by
// converting the integer.
float FloatAt(std::span<const std::uint8_t> b, std::size_t at) {
    return BitCast<float>(Le32(b, at));
}

}  // namespace

// Walks the chunks of the RIFF body, skipping unknown ones and keeping the last fmt, fact, PEAK
// and data chunk it meets. Any chunk whose size runs past the RIFF end makes the whole result
// nullopt. The data span points into the caller's bytes, so they must outlive the result.
std::optional<WaveInfo> ParseWave(std::span<const std::uint8_t> bytes) {
    if (!TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) return std::nullopt;
    // The RIFF size excludes its own 8-byte tag and size. Below 12 there is no room for the WAVE
    // tag, and past the buffer the file is truncated.
    const std::size_t riffEnd = std::size_t{Le32(bytes, 4)} + 8;
    if (riffEnd > bytes.size() || riffEnd < 12) return std::nullopt;
    const auto b = bytes.first(riffEnd);  // trailing bytes after the RIFF chunk are not ours

    WaveInfo info;
    bool haveFormat = false, haveData = false;
    std::span<const std::uint8_t> peak;
    std::size_t at = 12;
    // After a missing final pad byte, at can sit one byte past the end; this test then ends the
    // walk instead of reading.
    while (at + 8 <= b.size()) {
        const std::size_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        if (!Fits(b.size(), body, size)) return std::nullopt;
        const auto chunk = b.subspan(body, size);
        if (TagIs(b, at, "fmt ")) {
            if (size < 16) return std::nullopt;
            info.formatTag = Le16(chunk, 0);
            info.channels = Le16(chunk, 2);
            info.sampleRate = static_cast<int>(std::min<std::uint32_t>(Le32(chunk, 4), 1u << 30));
            info.blockAlign = Le16(chunk, 12);
            info.bitsPerSample = Le16(chunk, 14);
            if (info.formatTag == kWaveExtensible && size >= 26) info.formatTag = Le16(chunk, 24);
            haveFormat = true;
        } else if (TagIs(b, at, "fact")) {
            if (size < 4) return std::nullopt;
            info.hasFact = true;
            info.factFrames = Le32(chunk, 0);
        } else if (TagIs(b, at, "PEAK")) {
            info.hasPeak = true;
            peak = chunk;
        } else if (TagIs(b, at, "data")) {
            info.data = chunk;
            haveData = true;
        }
        // Chunks are word-aligned: an odd-sized one is followed by a pad byte, which a
        // careless writer may leave off at the very end of the file.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData || info.channels == 0 || info.sampleRate == 0 ||
        info.blockAlign == 0 || info.bitsPerSample == 0) {
        return std::nullopt;
    }
    // A trailing partial frame is dropped: 10 data bytes with a blockAlign of 4 give 2 frames.
    info.frames = info.data.size() / static_cast<std::size_t>(info.blockAlign);
    // version, timestamp, then a value and a position for each channel
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    // Values are read only when the PEAK chunk holds an entry for every channel, which is 24 bytes
    // for stereo; otherwise peaks stays empty even though hasPeak is set.
    if (peak.size() >= 8 + 8 * channels) {
        for (std::size_t c = 0; c < channels; ++c) {
            info.peaks.push_back({FloatAt(peak, 8 + 8 * c), Le32(peak, 12 + 8 * c)});
        }
    }
    return info;
}

// The clamped sample is scaled to 16 bits and clipped so that adding the bias stays within 15
// bits. It is then stored as sign, 3-bit segment and 4-bit step, all inverted. For 1.0: 32767
// clips to 32635, plus 132 gives 0x7FFF, which is segment 7, step 15 and code 0x80. Silence gives
// 132, segment 0, step 0 and code 0xFF.
std::uint8_t MuLawEncode(float sample) {
    constexpr int kBias = 0x84, kClip = 32635;
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    int magnitude = static_cast<int>(std::lround(std::fabs(scaled)));
    const int sign = scaled < 0 ? 0x80 : 0;
    magnitude = std::min(magnitude, kClip) + kBias;
    // The segment is the position of the highest set bit above the bias' own bit 7.
    int exponent = 7;
    for (int mask = 0x4000; exponent > 0 && !(magnitude & mask); mask >>= 1) --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

// Code 0x80 gives (((15 << 3) + 132) << 7) - 132 = 32124, about 0.980; code 0xFF gives 0.
float MuLawDecode(std::uint8_t code) {
    const int u = static_cast<std::uint8_t>(~code);
    const int exponent = (u >> 4) & 0x07;
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return static_cast<float>((u & 0x80) ? -magnitude : magnitude) / 32768.0f;
}

// Turns interleaved frames into floats of about -1 to 1, frame by frame with the channels in
// order. An unsupported format or sample width empties the whole result instead of returning part
// of it.
std::vector<float> DecodeSamples(const WaveInfo& info) {
    std::vector<float> out;
    if (info.channels <= 0 || info.blockAlign <= 0) return out;
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    const std::size_t bytesPer = static_cast<std::size_t>(info.bitsPerSample + 7) / 8;
    // Each channel's sample must fit inside one block, so reads at f * blockAlign + c * bytesPer
    // stay within their frame.
    if (bytesPer * channels > static_cast<std::size_t>(info.blockAlign)) return out;
    const auto& d = info.data;
    const auto sample = [&](std::size_t at) -> std::optional<float> {
        switch (info.formatTag) {
            case kWaveMuLaw:
                if (bytesPer == 1) return MuLawDecode(d[at]);
                break;
            case kWaveFloat:
                if (bytesPer == 4) return FloatAt(d, at);
                if (bytesPer == 8) {
                    // A 64-bit float is put together from its two little-endian halves and then
                    // narrowed to float.
                    const std::uint64_t bits = Le32(d, at) | (std::uint64_t{Le32(d, at + 4)} << 32);
                    return static_cast<float>(BitCast<double>(bits));
                }
                break;
            case kWavePcm:
                switch (bytesPer) {
                    // 8-bit PCM is unsigned, with silence at 128.
                    case 1: return (static_cast<float>(d[at]) - 128.0f) / 128.0f;
                    case 2:
                        return static_cast<float>(static_cast<std::int16_t>(Le16(d, at))) /
                               32768.0f;
                    case 3: {
                        // The three bytes fill the top of a 32-bit word so that the signed cast
                        // extends the sign: bytes 00 00 80 give 0x80000000, which is -1.0.
                        const std::uint32_t v = (std::uint32_t{d[at]} << 8) |
                                                (std::uint32_t{d[at + 1]} << 16) |
                                                (std::uint32_t{d[at + 2]} << 24);
                        return static_cast<float>(static_cast<std::int32_t>(v)) / 2147483648.0f;
                    }
                    case 4: return static_cast<float>(LeS32(d, at)) / 2147483648.0f;
                    default: break;
                }
                break;
            default: break;
        }
        return std::nullopt;
    };
    out.reserve(info.frames * channels);
    for (std::size_t f = 0; f < info.frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            auto s = sample(f * static_cast<std::size_t>(info.blockAlign) + c * bytesPer);
            if (!s) return {};
            out.push_back(*s);
        }
    }
    return out;
}

namespace {

// Plain 16-bit PCM with a 44-byte header, where the RIFF size is the 36 header bytes after it plus
// the data. The byte count is always even, so no pad byte is needed.
std::vector<std::uint8_t> EncodePcm16(int channels, int sampleRate,
                                      std::span<const float> samples) {
    const auto blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVEfmt ");
    Put32(out, 16);
    Put16(out, kWavePcm);
    Put16(out, static_cast<std::uint32_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    // The scale the decoder divides by, so that a sample comes back within half a step.
    for (float s : samples) {
        // 1.0 scales to 32768 and clamps to 32767, while -1.0 stays at -32768.
        const long v = std::clamp(std::lround(s * 32768.0f), -32768L, 32767L);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeWave(std::uint16_t formatTag, int channels, int sampleRate,
                                     std::span<const float> samples) {
    std::vector<std::uint8_t> out;
    // Samples are interleaved, so their count must be a whole number of frames. Any other format
    // tag, or a non-positive channel count or rate, gives an empty vector.
    if ((formatTag != kWavePcm && formatTag != kWaveMuLaw && formatTag != kWaveFloat) ||
        channels <= 0 || sampleRate <= 0 ||
        samples.size() % static_cast<std::size_t>(channels) != 0) {
        return out;
    }
    if (formatTag == kWavePcm) return EncodePcm16(channels, sampleRate, samples);
    const std::size_t ch = static_cast<std::size_t>(channels);
    const std::uint32_t bytesPer = formatTag == kWaveMuLaw ? 1 : 4;
    const std::uint32_t blockAlign = bytesPer * static_cast<std::uint32_t>(channels);
    // Mu-law and float files get an 18-byte fmt chunk with a zero extension size, plus fact and
    // PEAK chunks that the 16-bit PCM path does not write.
    const std::size_t frames = samples.size() / ch;

    PutTag(out, "RIFF");
    Put32(out, 0);  // patched at the end
    PutTag(out, "WAVE");

    PutTag(out, "fmt ");
    Put32(out, 18);
    Put16(out, formatTag);
    Put16(out, static_cast<std::uint32_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bytesPer * 8);
    Put16(out, 0);  // no extra format bytes

    PutTag(out, "fact");
    Put32(out, 4);
    Put32(out, static_cast<std::uint32_t>(frames));

    PutTag(out, "PEAK");
    Put32(out, static_cast<std::uint32_t>(8 + 8 * ch));
    Put32(out, 1);  // version
    Put32(out, 0);  // timestamp: none, so that the same sound always gives the same file
    // For each channel, records the largest absolute value and the first frame that reaches it; a
    // silent channel records 0 at frame 0.
    for (std::size_t c = 0; c < ch; ++c) {
        float loudest = 0;
        std::uint32_t where = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            // the value as stored, after mu-law has rounded it
            const float s = samples[f * ch + c];
            const float a = std::fabs(formatTag == kWaveMuLaw ? MuLawDecode(MuLawEncode(s)) : s);
            if (a > loudest) {
                loudest = a;
                where = static_cast<std::uint32_t>(f);
            }
        }
        Put32(out, BitCast<std::uint32_t>(loudest));
        Put32(out, where);
    }

    PutTag(out, "data");
    const std::size_t dataBytes = frames * blockAlign;
    Put32(out, static_cast<std::uint32_t>(dataBytes));
    for (float s : samples) {
        if (formatTag == kWaveMuLaw) {
            out.push_back(MuLawEncode(s));
        } else {
            Put32(out, BitCast<std::uint32_t>(s));
        }
    }
    // Odd data happens only with mu-law and an odd sample count. The pad byte keeps the chunk
    // word-aligned and is counted in the RIFF size but not in the data size.
    if (dataBytes & 1) out.push_back(0);
    // The RIFF size is everything after its own 8-byte tag and size, which is known only now.
    Patch32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

}  // namespace media
