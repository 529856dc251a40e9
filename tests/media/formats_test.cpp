// Decoders against files built here: round trips through the encoders, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "media/bmp.h"
#include "media/jpeg.h"
#include "media/wave.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with flat quadrants, so JPEG's loss stays small away from the edges.
media::Image Quadrants(int size) {
    // The four opaque quadrant colours; which one a pixel takes is chosen below from its half of
    // the picture.
    const std::uint32_t colours[4] = {0xFFD02020, 0xFF2040D0, 0xFF20B030, 0xFFF0D020};
    media::Image image{size, size, {}, {}};
    // Pixels are appended row by row from the top, so the vector holds size*size entries in
    // row-major order. The colour index is 2 for the top half plus 1 for the left half: with size
    // 32, pixel (4,4) takes colours[3] and (27,27) takes colours[0].
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.pixels.push_back(colours[(y < size / 2) * 2 + (x < size / 2)]);
    }
    return image;
}

// Shifts 16, 8 and 0 give the three low bytes. For example, 0xFFD02020 at shift 16 gives 0xD0,
// which is 208.
int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// ---- JPEG

TEST(Jpeg, RoundTripKeepsSizeColoursAndProgression) {
    const media::Image image = Quadrants(32);
    // The same picture goes through both encodings, and each must report its own kind in the
    // header fields checked below.
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Bytes file = media::EncodeJpeg(image, 95, progressive);
        const auto info = media::InspectJpeg(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 32);
        EXPECT_EQ(info->height, 32);
        EXPECT_EQ(info->components, 3);
        EXPECT_TRUE(info->jfif);
        EXPECT_EQ(info->progressive, progressive);

        const auto decoded = media::DecodeJpeg(file);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 32);
        ASSERT_EQ(decoded->height, 32);
        // Each point lies 4 pixels in from a corner of the 32-pixel picture, well away from the
        // quadrant borders at 16. Blurring across a colour edge cannot reach them, so a tolerance
        // of 6 per channel holds.
        for (auto [x, y] : {std::pair{4, 4}, {27, 4}, {4, 27}, {27, 27}}) {
            const std::uint32_t want = image.At(x, y), got = decoded->At(x, y);
            // The decoder always yields fully opaque pixels, whatever the source alpha was.
            EXPECT_EQ(got >> 24, 0xFFu);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 6) << x << "," << y;
        }
    }
}

TEST(Jpeg, DamagedFilesAreRefused) {
    const Bytes good = media::EncodeJpeg(Quadrants(24), 90, false);
    ASSERT_TRUE(media::DecodeJpeg(good));
    // Gives a copy of the first n bytes of the good file.
    const auto cut = [&](std::size_t n) {
        return Bytes(good.begin(), good.begin() + static_cast<long>(n));
    };
    // Gives a copy of the good file with the byte at one offset replaced.
    const auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // Where the frame header (SOF0) starts, and the middle of the entropy-coded scan.
    const auto marker = [&](std::uint8_t code) {
        // Returns the offset of the first 0xFF followed by the code. It returns 0 when no such
        // pair exists, which the assertions below reject, since offset 0 holds the start marker
        // rather than these markers.
        for (std::size_t i = 0; i + 1 < good.size(); ++i) {
            if (good[i] == 0xFF && good[i + 1] == code) return i;
        }
        return std::size_t{0};
    };
    const std::size_t sof = marker(0xC0), sos = marker(0xDA);
    ASSERT_NE(sof, 0u);
    ASSERT_NE(sos, 0u);
    // A segment's two-byte big-endian length counts itself but not the marker. So sos + 2 + length
    // is the first byte of entropy-coded data; for example, sos 100 with length 12 gives 112.
    const std::size_t scan = sos + 2 + (std::size_t{good[sos + 2]} << 8 | good[sos + 3]);
    // Halfway between the start of the scan data and the end of the file.
    const std::size_t midScan = (scan + good.size()) / 2;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"start marker only", cut(2)},
        {"cut in the headers", cut(sof + 4)},
        {"cut halfway through the scan", cut(midScan)},
        {"end marker missing", cut(good.size() - 2)},
        {"end marker halfway through the scan",
         [&] {
             // The scan is cut short but closed with an end-of-image marker, so the file looks
             // finished while its data runs out.
             Bytes b = cut(midScan);
             b.insert(b.end(), {0xFF, 0xD9});
             return b;
         }()},
        {"start marker damaged", patched(1, 0x00)},
        {"zero height",
         [&] {
             // In the frame header, sof+4 is the precision and sof+5 and sof+6 are the big-endian
             // height. Zeroing both bytes gives a height of 0, which must be refused.
             Bytes b = patched(sof + 5, 0);
             b[sof + 6] = 0;
             return b;
         }()},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
    };
    for (const Case& c : cases) {
        // Every case must decode to an empty result.
        EXPECT_FALSE(media::DecodeJpeg(c.bytes)) << c.what;
    }
}

TEST(Jpeg, EveryTruncationIsRefusedWithoutOverreading) {
    const Bytes good = media::EncodeJpeg(Quadrants(16), 90, true);
    for (std::size_t n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so that the sanitizer sees any read past the end.
        const Bytes prefix(good.begin(), good.begin() + static_cast<long>(n));
        // ASSERT stops at the first prefix that decodes, so one failure is reported rather than
        // hundreds.
        ASSERT_FALSE(media::DecodeJpeg(prefix)) << n << " of " << good.size();
    }
}

// ---- BMP and ICO

media::IndexedImage Checker(int width, int height, std::size_t colours) {
    // Palette entries are spread from their index and masked to 24 bits, so their alpha byte is
    // zero. Each index is (7x + 3y) mod colours, so neighbours differ. For example, with colours
    // 2, x 1 and y 0 give 1. colours must be nonzero and at most 256 to fit the uint8 indices.
    media::IndexedImage image;
    image.width = width;
    image.height = height;
    for (std::size_t i = 0; i < colours; ++i) {
        image.palette.push_back(
            static_cast<std::uint32_t>((i * 0x3B1D07u + 0x102030u) & 0xFFFFFFu));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.indices.push_back(
                static_cast<std::uint8_t>((static_cast<std::size_t>(x * 7 + y * 3)) % colours));
        }
    }
    return image;
}

// Odd widths exercise the padding of each row to four bytes.
struct DepthCase {
    std::size_t colours;
    int bits;
    int width;
};
// Width 13 at 1 bit is 2 bytes per row, padded to 4. Width 5 at 8 bits is 5 bytes, padded to 8.
const DepthCase kDepths[] = {{2, 1, 13}, {16, 4, 7}, {200, 8, 5}};

TEST(Bmp, PalettisedRoundTripAtEachDepth) {
    for (const DepthCase& c : kDepths) {
        SCOPED_TRACE(c.bits);
        const media::IndexedImage source = Checker(c.width, 6, c.colours);
        const Bytes file = media::EncodeBmp(source);
        const auto info = media::InspectBmp(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, 6);
        EXPECT_EQ(info->bitsPerPixel, c.bits);
        // The header must report a full table of 1 << bits entries, so the 200-colour case expects
        // 256.
        EXPECT_EQ(info->paletteColours, 1 << c.bits);
        const auto image = media::DecodeBmp(file);
        ASSERT_TRUE(image);
        for (std::size_t i = 0; i < source.indices.size(); ++i) {
            // The decoder returns rows top first in source order, with opaque alpha ORed onto each
            // 24-bit palette entry.
            ASSERT_EQ(image->pixels[i], 0xFF000000u | source.palette[source.indices[i]]) << i;
        }
    }
}

TEST(Ico, MaskedPixelsComeOutTransparent) {
    for (const DepthCase& c : kDepths) {
        SCOPED_TRACE(c.bits);
        media::IndexedImage source = Checker(c.width, 6, c.colours);
        // Every fifth pixel in row-major order is marked as masked.
        for (std::size_t i = 0; i < source.indices.size(); ++i) source.masked.push_back(i % 5 == 0);
        const Bytes file = media::EncodeIco(source);
        const auto info = media::InspectIco(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, 6);
        EXPECT_EQ(info->bitsPerPixel, c.bits);
        const auto image = media::DecodeIco(file);
        ASSERT_TRUE(image);
        for (std::size_t i = 0; i < source.indices.size(); ++i) {
            // Masked pixels lose only their alpha and keep their palette colour.
            const std::uint32_t alpha = source.masked[i] ? 0x00000000u : 0xFF000000u;
            ASSERT_EQ(image->pixels[i], alpha | source.palette[source.indices[i]]) << i;
        }
    }
}

// A 24-bit bitmap written by hand: the direct-colour path, in both row orders.
Bytes Bitmap24(int width, int height, bool topDown, const std::vector<std::uint32_t>& rgb) {
    // Each row of 3 bytes per pixel is rounded up to a multiple of four. Width 3 gives 9 bytes,
    // padded to 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Bytes b;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Low byte first, so 'B' is written before 'M'.
    put('B' | ('M' << 8), 2);
    // The file size is the 14-byte file header plus the 40-byte info header, followed by the rows.
    put(static_cast<std::uint32_t>(54 + stride * static_cast<std::size_t>(height)), 4);
    put(0, 4);
    // The pixel data starts right after both headers.
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored top-down; a positive height means bottom-up.
    put(static_cast<std::uint32_t>(topDown ? -height : height), 4);
    put(1, 2);
    put(24, 2);
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i) put(0, 4);
    for (int row = 0; row < height; ++row) {
        // Bottom-up files store the last picture row first.
        const int y = topDown ? row : height - 1 - row;
        // Writing three bytes low first stores 0x112233 as 33 22 11, which is blue, green, red
        // order.
        for (int x = 0; x < width; ++x) put(rgb[static_cast<std::size_t>(y * width + x)], 3);
        // The padding is 0xEE rather than zero, so a decoder that reads padding as pixels shows up
        // as a wrong colour.
        for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < stride; ++pad)
            b.push_back(0xEE);
    }
    return b;
}

TEST(Bmp, DirectColourInBothRowOrders) {
    const std::vector<std::uint32_t> rgb{0x112233, 0x445566, 0x778899,
                                         0xAABBCC, 0xDDEEFF, 0x010203};
    for (bool topDown : {false, true}) {
        const Bytes file = Bitmap24(3, 2, topDown, rgb);
        const auto info = media::InspectBmp(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->bitsPerPixel, 24);
        // Direct colour carries no palette.
        EXPECT_EQ(info->paletteColours, 0);
        const auto image = media::DecodeBmp(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixels.size(), rgb.size());
        for (std::size_t i = 0; i < rgb.size(); ++i)
            EXPECT_EQ(image->pixels[i], 0xFF000000u | rgb[i]) << i;
    }
}

TEST(BmpAndIco, EveryTruncationIsRefused) {
    const media::IndexedImage source = Checker(7, 5, 16);
    // files[0] is the BMP encoding and files[1] is the ICO encoding of the same 7x5, 16-colour
    // picture.
    const Bytes files[] = {media::EncodeBmp(source), media::EncodeIco(source)};
    for (std::size_t n = 0; n < files[0].size(); ++n) {
        const Bytes prefix(files[0].begin(), files[0].begin() + static_cast<long>(n));
        ASSERT_FALSE(media::DecodeBmp(prefix)) << n;
    }
    for (std::size_t n = 0; n < files[1].size(); ++n) {
        const Bytes prefix(files[1].begin(), files[1].begin() + static_cast<long>(n));
        ASSERT_FALSE(media::DecodeIco(prefix)) << n;
    }
}

// ---- WAVE

// RIFF assembly for hand-made files.
struct Riff {
    // The body starts with the form type; File() puts the RIFF tag and size in front of it.
    Bytes body{'W', 'A', 'V', 'E'};
    // A chunk is written as its tag, a 4-byte little-endian size, and the data. An odd-sized chunk
    // gets a zero pad byte that its size field leaves out. The tag is copied as given, so it must
    // be four characters; the method returns *this so calls chain.
    Riff& Chunk(std::string_view tag, const Bytes& data) {
        body.insert(body.end(), tag.begin(), tag.end());
        Put(static_cast<std::uint32_t>(data.size()), 4);
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2) body.push_back(0);
        return *this;
    }
    void Put(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The RIFF size counts the whole body, including the form type, but not the 8-byte RIFF header
    // itself.
    Bytes File() const {
        Bytes b{'R', 'I', 'F', 'F'};
        const auto size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
};

// Riff is used here only for Put, so its body is cleared to drop the form type. Block align is
// bytes per frame, and byte rate is rate times align; 2 channels at 16 bits and 8000 Hz give 4 and
// 32000.
Bytes PcmFormat(int channels, int rate, int bits) {
    Riff r;
    r.body.clear();
    const int align = channels * bits / 8;
    r.Put(1, 2);
    r.Put(static_cast<std::uint32_t>(channels), 2);
    r.Put(static_cast<std::uint32_t>(rate), 4);
    r.Put(static_cast<std::uint32_t>(rate * align), 4);
    r.Put(static_cast<std::uint32_t>(align), 2);
    r.Put(static_cast<std::uint32_t>(bits), 2);
    return r.body;
}

TEST(Wave, OddSizedChunkBeforeDataIsSkippedWithItsPad) {
    // 16-bit stereo: (-32768, 16384), (32767, 0)
    const Bytes data{0x00, 0x80, 0x00, 0x40, 0xFF, 0x7F, 0x00, 0x00};
    // The 3-byte LIST chunk is followed by a pad byte. A parser that skipped only 3 bytes would
    // misread the tag of the data chunk.
    const Bytes file = Riff{}
                           .Chunk("fmt ", PcmFormat(2, 8000, 16))
                           .Chunk("LIST", {'a', 'b', 'c'})
                           .Chunk("data", data)
                           .File();
    const auto info = media::ParseWave(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->formatTag, media::kWavePcm);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->bitsPerSample, 16);
    // 8 data bytes divided by the block align of 4 gives 2 frames.
    EXPECT_EQ(info->frames, 2u);
    EXPECT_FALSE(info->hasFact);
    EXPECT_FALSE(info->hasPeak);
    ASSERT_EQ(info->data.size(), data.size());
    EXPECT_EQ(std::memcmp(info->data.data(), data.data(), data.size()), 0);
    // Samples are divided by 32768, so -32768 gives -1 and 16384 gives 0.5.
    const std::vector<float> want{-1.0f, 0.5f, 32767.0f / 32768.0f, 0.0f};
    EXPECT_EQ(media::DecodeSamples(*info), want);
}

TEST(Wave, MalformedFilesAreRefused) {
    const Bytes fmt = PcmFormat(1, 8000, 8);
    const Bytes data{0x80, 0x90, 0x70, 0x80};
    Bytes noChannels = fmt;
    // Bytes 2 and 3 hold the channel count; for mono the low byte is the only nonzero one, so
    // zeroing it gives 0 channels.
    noChannels[2] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes overlong = Riff{}.Chunk("fmt ", fmt).Chunk("data", data).File();
    // The even-sized data chunk ends the file, so its size field starts 8 bytes from the end. This
    // is its low byte, and 0x40 makes it 64.
    overlong[overlong.size() - data.size() - 4] = 0x40;  // data claims 64 bytes, holds 4
    Bytes notWave = Riff{}.Chunk("fmt ", fmt).Chunk("data", data).File();
    // Byte 8 is the first letter of the form type, after RIFF and the size.
    notWave[8] = 'A';
    const Case cases[] = {
        {"empty", {}},
        {"RIFF header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"not a WAVE form", notWave},
        {"no format", Riff{}.Chunk("data", data).File()},
        {"no data", Riff{}.Chunk("fmt ", fmt).File()},
        {"format too short",
         Riff{}.Chunk("fmt ", Bytes(fmt.begin(), fmt.begin() + 12)).Chunk("data", data).File()},
        {"no channels", Riff{}.Chunk("fmt ", noChannels).Chunk("data", data).File()},
        {"data longer than the file", overlong},
    };
    for (const Case& c : cases) EXPECT_FALSE(media::ParseWave(c.bytes)) << c.what;
}

TEST(Wave, EveryTruncationIsRefused) {
    const std::vector<float> samples{0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f};
    const Bytes good = media::EncodeWave(media::kWaveMuLaw, 2, 22050, samples);
    // The full file must parse, so that each refused prefix below is refused for its length alone.
    ASSERT_TRUE(media::ParseWave(good));
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes prefix(good.begin(), good.begin() + static_cast<long>(n));
        ASSERT_FALSE(media::ParseWave(prefix)) << n;
    }
}

TEST(Wave, MuLawFollowsG711) {
    // The fixed points of the standard: silence, and full scale either way.
    EXPECT_EQ(media::MuLawEncode(0.0f), 0xFF);
    EXPECT_EQ(media::MuLawEncode(1.0f), 0x80);
    EXPECT_EQ(media::MuLawEncode(-1.0f), 0x00);
    EXPECT_EQ(media::MuLawDecode(0xFF), 0.0f);
    EXPECT_FLOAT_EQ(media::MuLawDecode(0x80), 32124.0f / 32768.0f);
    EXPECT_FLOAT_EQ(media::MuLawDecode(0x00), -32124.0f / 32768.0f);
    // Every code survives decoding and encoding again (0x7F is the second zero, -0).
    for (int code = 0; code < 256; ++code) {
        // 0x7F decodes to zero, like 0xFF, but zero encodes to 0xFF, so 0x7F cannot come back.
        if (code == 0x7F) continue;
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(media::MuLawEncode(media::MuLawDecode(c)), c) << code;
    }
    // Quantisation error stays within half a step, which grows with the level: about 3%.
    for (float x = -1.0f; x <= 1.0f; x += 0.001f) {
        const float y = media::MuLawDecode(media::MuLawEncode(x));
        // At full scale the allowed error is 0.035; near silence it shrinks to 0.002.
        EXPECT_NEAR(y, x, 0.002f + 0.033f * std::fabs(x)) << x;
    }
}

TEST(Wave, EncodedFilesDescribeThemselves) {
    struct Case {
        std::uint16_t tag;
        int channels, rate, bits;
        float tolerance;
    };
    // Mono mu-law has an odd number of data bytes, so its file ends in a pad byte. PCM is the
    // plain layout, without "fact" and "PEAK".
    const Case cases[] = {{media::kWaveMuLaw, 2, 22050, 8, 0.02f},
                          {media::kWaveMuLaw, 1, 8000, 8, 0.02f},
                          {media::kWaveFloat, 1, 11025, 32, 0.0f},
                          {media::kWavePcm, 1, 22050, 16, 0.5f / 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::vector<float> samples;
        // 101 frames of interleaved channels, all within 0.7 in magnitude.
        for (int i = 0; i < 101 * c.channels; ++i)
            samples.push_back(0.7f * std::sin(0.37f * static_cast<float>(i)));
        // Index 40*channels is the first channel of frame 40. The -0.9 there is the largest
        // magnitude, so channel 0 must report a peak of 0.9 at frame 40.
        samples[static_cast<std::size_t>(40 * c.channels)] = -0.9f;  // the loudest, in frame 40
        const Bytes file = media::EncodeWave(c.tag, c.channels, c.rate, samples);
        const auto info = media::ParseWave(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->formatTag, c.tag);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->bitsPerSample, c.bits);
        EXPECT_EQ(info->blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(info->frames, 101u);
        if (c.tag == media::kWavePcm) {
            // 12 bytes of RIFF header, 8 plus 16 for the format chunk and 8 for the data header
            // make 44, followed by 101 two-byte samples.
            EXPECT_EQ(file.size(), 44u + 101u * 2);
            EXPECT_FALSE(info->hasFact);
            EXPECT_FALSE(info->hasPeak);
        } else {
            EXPECT_TRUE(info->hasFact);
            EXPECT_EQ(info->factFrames, 101u);
            EXPECT_TRUE(info->hasPeak);
            ASSERT_EQ(info->peaks.size(), static_cast<std::size_t>(c.channels));
            EXPECT_EQ(info->peaks[0].frame, 40u);
            EXPECT_NEAR(info->peaks[0].value, 0.9f, c.tolerance + 1e-6f);
        }
        const std::vector<float> decoded = media::DecodeSamples(*info);
        ASSERT_EQ(decoded.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The PCM tolerance is half a 16-bit step, which holds when samples are rounded to the
            // nearest level.
            ASSERT_NEAR(decoded[i], samples[i], c.tolerance + 1e-6f) << i;
        }
    }
}

}  // namespace
