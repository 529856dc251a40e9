// A decoded picture: 32-bit pixels in memory order (or packed RGB for an opaque one), the common
// currency of the media decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom; empty when packed
    // An opaque picture may be kept packed instead, three bytes a pixel (R, G, B), rows top to
    // bottom: decoded JPEGs are, which a program holds for its whole run.
    std::vector<std::uint8_t> rgb;

    bool Packed() const { return pixels.empty() && !rgb.empty(); }
    std::uint32_t At(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x);
        if (!Packed()) return pixels[i];
        const std::uint8_t* p = &rgb[3 * i];
        return Argb(0xFF, p[0], p[1], p[2]);
    }
};

}  // namespace media
