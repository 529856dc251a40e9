// Windows bitmaps (.bmp) and icons (.ico): decoding to Image, and writing small palettised ones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/image.h"

namespace media {

struct BmpInfo {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    int paletteColours = 0;  // 0 for direct colour
};

// Uncompressed 1-, 4-, 8-, 24- and 32-bit bitmaps, bottom-up or top-down. Opaque.
std::optional<BmpInfo> InspectBmp(std::span<const std::uint8_t> bytes);
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes);

// Icons: of the images in the file, the largest with the most colours. Pixels covered by
// the AND mask come out with alpha 0 (32-bit images use their own alpha).
std::optional<BmpInfo> InspectIco(std::span<const std::uint8_t> bytes);
std::optional<Image> DecodeIco(std::span<const std::uint8_t> bytes);

// A palettised picture to be written out.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, at most 256 entries
    std::vector<std::uint8_t> indices;   // rows top to bottom
    std::vector<std::uint8_t> masked;    // icons only: 1 where the pixel is transparent
};

// The depth is the smallest of 1, 4 and 8 bits that holds the palette; the palette is
// written out in full at that depth. Empty if the image is inconsistent.
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image);
std::vector<std::uint8_t> EncodeIco(const IndexedImage& image);

}  // namespace media
