// JPEG decoding, inspection and encoding through libjpeg, kept out of every other header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/image.h"

namespace media {

struct JpegInfo {
    int width = 0, height = 0;
    int components = 0;
    bool progressive = false;
    bool jfif = false;  // carries an APP0 JFIF marker
};

// Reads only the headers. Empty when the stream does not start like a JPEG.
std::optional<JpegInfo> InspectJpeg(std::span<const std::uint8_t> bytes);

// Decodes to opaque 24-bit colour. Any corruption or truncation yields nullopt: a damaged
// picture is refused rather than shown half grey.
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes);

// Encodes an image as a three-component JFIF file, ignoring alpha. Chroma is kept at full
// resolution so that small coloured pictures keep crisp edges.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive);

}  // namespace media
