// Pixel arithmetic on captures, telling the six swatches apart, and a grid's cells on screen.
#include "support/screen.h"

#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/jpeg.h"
#include "support/files.h"

namespace test_support {

// A capture counts as usable only when its width is positive and the string holds exactly 3 bytes
// for each of width × height pixels; a 4×2 capture, for example, needs 24 bytes.
bool Image::Valid() const {
    return width > 0 && rgb.size() == static_cast<std::size_t>(width) * height * 3;
}

Rgb Image::At(int x, int y) const {
    // The offset is computed in size_t so that large captures do not overflow int. Nothing checks
    // x and y, so both must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    // The bytes are stored as char, and each is cast to unsigned char first so that values above
    // 127 come back as 128 to 255 rather than negative.
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
}

// Gives the truncated integer mean of each channel over the w × h rectangle. w and h must be
// positive, since their product is the divisor.
Rgb Image::Average(int x, int y, int w, int h) const {
    long r = 0, g = 0, b = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Rgb p = At(i, j);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    // For example, four pixels with red 10, 11, 12 and 13 sum to 46, and 46 / 4 gives 11.
    const long n = static_cast<long>(w) * h;
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Counts only exact matches on all three channels, so a colour off by one level does not count.
int Image::Count(int x, int y, int w, int h, Rgb colour) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += At(i, j) == colour;
    return n;
}

// Each row contributes w × 3 bytes starting at (j × width + x) × 3. Two regions compare equal only
// when every pixel matches byte for byte.
std::string Image::Region(int x, int y, int w, int h) const {
    std::string out;
    for (int j = y; j < y + h; ++j)
        out += rgb.substr((static_cast<std::size_t>(j) * width + x) * 3,
                          static_cast<std::size_t>(w) * 3);
    return out;
}

// Measured in 140ths of the tile. For a 70-pixel tile this gives x 27, y 9, w 15, h 8. The max
// keeps the rectangle at least 2×2 on tiny tiles.
Rect UpperTriangle(int size) {
    return {size * 55 / 140, size * 18 / 140, std::max(2, size * 30 / 140),
            std::max(2, size * 16 / 140)};
}

// A square of side size/15, at least 3, centred on the tile. For a 60-pixel tile, w is 4 and the
// square starts at 28, 28.
Rect Centre(int size) {
    const int w = std::max(3, size / 15);
    return {size / 2 - w / 2, size / 2 - w / 2, w, w};
}

// Fills refs_ in kSwatchNames order. It returns false at the first file that fails to decode, and
// the swatches before it keep their new colours.
bool Swatches::Load(const std::filesystem::path& assets, int size) {
    for (std::size_t i = 0; i < kSwatchNames.size(); ++i) {
        const std::string bytes = ReadFile(assets / (std::string(kSwatchNames[i]) + ".jpg"));
        const auto picture = media::DecodeJpeg(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!picture) return false;
        // Sampled to the tile's size, each pixel from the source pixel under its centre.
        Image img;
        img.width = img.height = size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // (2x+1) × W / (2 × size) is the source column under the centre of target column
                // x. For example, with W = 100, size = 50 and x = 0, this gives 100 / 100 = 1.
                const std::uint32_t p = picture->At((2 * x + 1) * picture->width / (2 * size),
                                                    (2 * y + 1) * picture->height / (2 * size));
                // The decoded pixel is taken as red in bits 16–23, green in bits 8–15 and blue in
                // bits 0–7.
                img.rgb += static_cast<char>((p >> 16) & 0xFF);
                img.rgb += static_cast<char>((p >> 8) & 0xFF);
                img.rgb += static_cast<char>(p & 0xFF);
            }
        const Rect t = UpperTriangle(size);
        refs_[i] = img.Average(t.x, t.y, t.w, t.h);
    }
    return true;
}

// Checks the centre first: any channel averaging under 190 means no tile is there. Otherwise it
// picks the nearest reference, measured by the largest single-channel difference.
int Swatches::Classify(const Image& screen, int x, int y, int size) const {
    const Rect c = Centre(size);
    const Rgb centre = screen.Average(x + c.x, y + c.y, c.w, c.h);
    if (std::min({centre.r, centre.g, centre.b}) < 190) return kBlank;
    const Rect t = UpperTriangle(size);
    const Rgb colour = screen.Average(x + t.x, y + t.y, t.w, t.h);
    // best starts at kUnknown so that the first reference is always taken. Only a strictly smaller
    // distance replaces it, so on a tie the earlier colour number wins.
    int best = kUnknown, bestDistance = 0;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        const int d = std::max({std::abs(colour.r - refs_[i].r), std::abs(colour.g - refs_[i].g),
                                std::abs(colour.b - refs_[i].b)});
        if (best == kUnknown || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    // For example, a triangle averaging (200, 30, 30) against a reference of (180, 20, 40) has
    // distance 20 and is accepted. Any distance above 40 gives kUnknown.
    return bestDistance <= 40 ? best : kUnknown;
}

std::array<int, 16> ReadGrid(const Image& screen, int left, int top, const TileGrid& grid,
                             const Swatches& swatches) {
    std::array<int, 16> out{};
    for (int c = 0; c < 16; ++c)
        out[c] = swatches.Classify(screen, left + grid.Left(c), top + grid.Top(c), grid.tile);
    return out;
}

// find gives the first blank, but its index is returned only when exactly one blank exists. Both
// no blanks and two or more blanks give -1.
int BlankOf(const std::array<int, 16>& board) {
    const auto found = std::find(board.begin(), board.end(), kBlank);
    return std::count(board.begin(), board.end(), kBlank) == 1
               ? static_cast<int>(found - board.begin())
               : -1;
}

}  // namespace test_support
