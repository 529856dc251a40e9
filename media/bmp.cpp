// Windows bitmaps and icons: the DIB layout both share, read with every offset bounds-checked.
#include "media/bmp.h"

#include <climits>
#include <cstddef>

#include "media/bytes.h"

namespace media {
namespace {

using namespace detail;

// A cap of 2^26 pixels on width times height keeps the decoded buffer and the row arithmetic
// bounded.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;
// The uncompressed (BI_RGB) compression code, the only one accepted.
constexpr std::uint32_t kBiRgb = 0;

// What the info header at the start of a DIB says, plus where its palette lies.
struct Dib {
    BmpInfo info;
    bool topDown = false;
    std::size_t paletteOffset = 0;
    // Four bytes per palette entry after a 40-byte or larger header, three after the 12-byte core
    // header.
    std::size_t paletteEntrySize = 4;
};

std::size_t Stride(std::size_t width, int bpp) {
    // Rows are padded to a multiple of four bytes: width 5 at 24 bpp is 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    return (width * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
}

// In an icon the header's height covers the colour bitmap and the mask stacked together.
std::optional<Dib> ParseDib(std::span<const std::uint8_t> b, std::size_t at, bool icon) {
    // Twelve bytes are needed to read the header size and every core-header field.
    if (!Fits(b.size(), at, 12)) return std::nullopt;
    const std::uint32_t headerSize = Le32(b, at);
    Dib d;
    std::int64_t width = 0, height = 0;
    std::uint32_t used = 0;
    if (headerSize == 12) {  // OS/2 core header, three-byte palette entries
        width = Le16(b, at + 4);
        height = Le16(b, at + 6);
        d.info.bitsPerPixel = Le16(b, at + 10);
        d.paletteEntrySize = 3;
    } else if (headerSize >= 40 && Fits(b.size(), at, 40)) {
        width = LeS32(b, at + 4);
        height = LeS32(b, at + 8);
        d.info.bitsPerPixel = Le16(b, at + 14);
        if (Le32(b, at + 16) != kBiRgb) return std::nullopt;
        used = Le32(b, at + 32);
    } else {
        return std::nullopt;
    }
    // A negative height marks rows stored top first; icons must store theirs bottom up.
    if (height < 0) {
        if (icon) return std::nullopt;
        d.topDown = true;
        height = -height;
    }
    // A 32 x 32 icon stores height 64, which halves to the colour bitmap's 32.
    if (icon) height /= 2;
    // Width and height are held in 64 bits so negating the smallest 32-bit height cannot overflow
    // before these range checks.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
        return std::nullopt;
    }
    const int bpp = d.info.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    if (bpp <= 8) {
        // A palette of 0 colours used means the full 2^bpp, e.g. 256 at 8 bpp; more than that is
        // rejected.
        const std::uint32_t full = 1u << bpp;
        if (used > full) return std::nullopt;
        d.info.paletteColours = static_cast<int>(used == 0 ? full : used);
    }
    d.info.width = static_cast<int>(width);
    d.info.height = static_cast<int>(height);
    d.paletteOffset = at + headerSize;
    return d;
}

// Decodes the colour bitmap at `pixels`, and for icons the AND mask right after it.
std::optional<Image> ReadPixels(std::span<const std::uint8_t> b, const Dib& d, std::size_t pixels,
                                bool icon) {
    const std::size_t w = static_cast<std::size_t>(d.info.width);
    const std::size_t h = static_cast<std::size_t>(d.info.height);
    const int bpp = d.info.bitsPerPixel;
    const std::size_t stride = Stride(w, bpp);
    // The whole colour bitmap must fit before any row is read, so the loop below reads without
    // further checks.
    if (!Fits(b.size(), pixels, stride * h)) return std::nullopt;

    std::vector<std::uint32_t> palette(static_cast<std::size_t>(d.info.paletteColours));
    if (!Fits(b.size(), d.paletteOffset, palette.size() * d.paletteEntrySize)) return std::nullopt;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t p = d.paletteOffset + i * d.paletteEntrySize;
        // Palette entries are stored blue, green, red, so bytes 2, 1, 0 give red, green, blue.
        palette[i] = Argb(0xFF, b[p + 2], b[p + 1], b[p]);
    }

    // 32-bit icons carry real alpha; everything else takes its transparency from the mask.
    const bool ownAlpha = icon && bpp == 32;
    // The AND mask is a 1 bpp bitmap with four-byte-padded rows, starting right after the colour
    // bitmap.
    const std::size_t maskStride = Stride(w, 1);
    const std::size_t mask = pixels + stride * h;
    const bool hasMask = icon && Fits(b.size(), mask, maskStride * h);
    // Only a 32-bit icon may go without a mask; any other icon without one is rejected.
    if (icon && !ownAlpha && !hasMask) return std::nullopt;

    Image image;
    image.width = d.info.width;
    image.height = d.info.height;
    image.pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        // Bottom-up storage means output row y reads stored row h - 1 - y.
        const std::size_t stored = d.topDown ? y : h - 1 - y;
        const std::uint8_t* row = b.data() + pixels + stored * stride;
        std::uint32_t* out = image.pixels.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t colour = 0;
            if (bpp <= 8) {
                const std::size_t bit = x * static_cast<std::size_t>(bpp);
                // Pixels pack from the high bit down: at 4 bpp, x = 3 gives bit 12, byte 1, shift
                // 8 - 4 - 4 = 0, so the low nibble.
                const unsigned shift =
                    8 - static_cast<unsigned>(bpp) - static_cast<unsigned>(bit % 8);
                const std::size_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                // An index past the palette is a damaged file; Windows shows black, so do we.
                colour = index < palette.size() ? palette[index] : Argb(0xFF, 0, 0, 0);
            } else {
                const std::uint8_t* p = row + x * static_cast<std::size_t>(bpp / 8);
                const std::uint32_t alpha = ownAlpha ? p[3] : 0xFF;
                colour = Argb(alpha, p[2], p[1], p[0]);
            }
            if (hasMask && !ownAlpha) {
                const std::uint8_t* m = b.data() + mask + stored * maskStride;
                // A set mask bit clears the alpha and keeps the colour, making that pixel
                // transparent.
                if ((m[x / 8] >> (7 - x % 8)) & 1) colour &= 0x00FFFFFF;
            }
            out[x] = colour;
        }
    }
    return image;
}

struct IconChoice {
    std::span<const std::uint8_t> bytes;  // the chosen image's own bytes
    Dib dib;
};

// An icon file starts with a zero word, type 1 and an image count, followed by one 16-byte
// directory entry per image.
std::optional<IconChoice> ChooseIcon(std::span<const std::uint8_t> b) {
    if (!Fits(b.size(), 0, 6) || Le16(b, 0) != 0 || Le16(b, 2) != 1) return std::nullopt;
    const std::size_t count = Le16(b, 4);
    if (count == 0 || !Fits(b.size(), 6, count * 16)) return std::nullopt;
    std::optional<IconChoice> best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        // Each entry holds its image's byte count at offset 8 and file offset at offset 12.
        const std::size_t size = Le32(b, entry + 8);
        const std::size_t offset = Le32(b, entry + 12);
        // Entries whose bytes lie outside the file are skipped rather than failing the whole icon.
        if (!Fits(b.size(), offset, size)) continue;
        const auto image = b.subspan(offset, size);
        auto dib = ParseDib(image, 0, true);  // PNG-compressed entries fail here and are skipped
        if (!dib) continue;
        const auto area = [](const BmpInfo& info) {
            return static_cast<std::int64_t>(info.width) * info.height;
        };
        // The largest area wins, higher depth breaks a tie, and on a full tie the earlier entry
        // stays.
        if (!best || area(dib->info) > area(best->dib.info) ||
            (area(dib->info) == area(best->dib.info) &&
             dib->info.bitsPerPixel > best->dib.info.bitsPerPixel)) {
            // The image's own bytes are kept, so the Dib's palette offset is measured from the
            // image's start.
            best = IconChoice{image, *dib};
        }
    }
    return best;
}

std::optional<Dib> ParseBmpFile(std::span<const std::uint8_t> b, std::size_t& pixels) {
    // The 14-byte file header begins "BM" and holds the pixel data's offset at byte 10; the DIB
    // follows at 14.
    if (!TagIs(b, 0, "BM") || !Fits(b.size(), 0, 14)) return std::nullopt;
    pixels = Le32(b, 10);
    return ParseDib(b, 14, false);
}

// Bits per pixel for a palette of `colours`: the smallest of 1, 4, 8 that holds it.
int DepthFor(std::size_t colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

bool Consistent(const IndexedImage& image, bool icon) {
    const std::size_t n =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.palette.empty() ||
        image.palette.size() > 256 || image.indices.size() != n) {
        return false;
    }
    // Icons are limited to 256 on a side, since the directory stores each dimension in a byte.
    if (icon && (image.width > 256 || image.height > 256 ||
                 (!image.masked.empty() && image.masked.size() != n))) {
        return false;
    }
    // Every index must name a palette entry, or the packed bits would point past the written
    // palette.
    for (std::uint8_t index : image.indices) {
        if (index >= image.palette.size()) return false;
    }
    return true;
}

// BITMAPINFOHEADER, full palette, then the packed rows bottom-up (and for icons the mask).
void PutDib(std::vector<std::uint8_t>& out, const IndexedImage& image, bool icon) {
    // Five colours give depth 4; at width 10 that is 40 bits, so a 4-byte stride.
    const int bpp = DepthFor(image.palette.size());
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    const std::size_t stride = Stride(w, bpp), maskStride = Stride(w, 1);
    const std::size_t imageBytes = stride * h + (icon ? maskStride * h : 0);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(w));
    // An icon's header height counts the colour bitmap and mask together, hence doubled.
    Put32(out, static_cast<std::uint32_t>(icon ? 2 * h : h));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bpp));
    Put32(out, kBiRgb);
    Put32(out, static_cast<std::uint32_t>(imageBytes));
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);  // whole palette used
    Put32(out, 0);
    // The palette is padded to all 2^bpp entries with black, each written blue, green, red, then a
    // zero byte.
    for (std::size_t i = 0; i < (std::size_t{1} << bpp); ++i) {
        const std::uint32_t c = i < image.palette.size() ? image.palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(0);
    }
    const std::size_t start = out.size();
    // Zero-filled so indices and mask bits can be ORed in and row padding stays zero; a zero mask
    // bit leaves a pixel opaque.
    out.resize(start + imageBytes, 0);
    for (std::size_t y = 0; y < h; ++y) {
        // Output rows are written bottom up, so image row 0 goes last in the file.
        std::uint8_t* row = out.data() + start + (h - 1 - y) * stride;
        std::uint8_t* maskRow = out.data() + start + stride * h + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t bit = x * static_cast<std::size_t>(bpp);
            const unsigned shift = 8 - static_cast<unsigned>(bpp) - static_cast<unsigned>(bit % 8);
            row[bit / 8] =
                static_cast<std::uint8_t>(row[bit / 8] | (image.indices[y * w + x] << shift));
            if (icon && !image.masked.empty() && image.masked[y * w + x]) {
                maskRow[x / 8] = static_cast<std::uint8_t>(maskRow[x / 8] | (0x80u >> (x % 8)));
            }
        }
    }
}

}  // namespace

std::optional<BmpInfo> InspectBmp(std::span<const std::uint8_t> bytes) {
    std::size_t pixels = 0;
    auto dib = ParseBmpFile(bytes, pixels);
    if (!dib) return std::nullopt;
    return dib->info;
}

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes) {
    std::size_t pixels = 0;
    auto dib = ParseBmpFile(bytes, pixels);
    if (!dib) return std::nullopt;
    return ReadPixels(bytes, *dib, pixels, false);
}

std::optional<BmpInfo> InspectIco(std::span<const std::uint8_t> bytes) {
    auto choice = ChooseIcon(bytes);
    if (!choice) return std::nullopt;
    return choice->dib.info;
}

std::optional<Image> DecodeIco(std::span<const std::uint8_t> bytes) {
    auto choice = ChooseIcon(bytes);
    if (!choice) return std::nullopt;
    const Dib& d = choice->dib;
    // An icon entry has no file header, so its pixels are placed right after the info header and
    // palette.
    const std::size_t pixels =
        d.paletteOffset + static_cast<std::size_t>(d.info.paletteColours) * d.paletteEntrySize;
    return ReadPixels(choice->bytes, d, pixels, true);
}

std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image) {
    std::vector<std::uint8_t> out;
    // An inconsistent image gives an empty vector.
    if (!Consistent(image, false)) return out;
    PutTag(out, "BM");
    Put32(out, 0);  // file size, patched below
    Put32(out, 0);
    const int bpp = DepthFor(image.palette.size());
    // The pixel data starts after the 14-byte file header, the 40-byte info header and the
    // palette: at 8 bpp 14 + 40 + 1024 = 1078.
    Put32(out, static_cast<std::uint32_t>(14 + 40 + 4 * (1u << bpp)));
    PutDib(out, image, false);
    // The file size goes into the field at byte 2, once every byte is written.
    Patch32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

std::vector<std::uint8_t> EncodeIco(const IndexedImage& image) {
    std::vector<std::uint8_t> out;
    if (!Consistent(image, true)) return out;
    const int bpp = DepthFor(image.palette.size());
    Put16(out, 0);
    Put16(out, 1);                                                 // icon, not cursor
    Put16(out, 1);                                                 // one image
    // Masking a width of 256 with 0xFF leaves 0, the byte that stands for 256 here.
    out.push_back(static_cast<std::uint8_t>(image.width & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(image.height & 0xFF));
    // The colour count is 2 or 16 for the smaller depths and 0 at 8 bpp.
    out.push_back(static_cast<std::uint8_t>(bpp < 8 ? 1u << bpp : 0u));
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, static_cast<std::uint32_t>(bpp));
    Put32(out, 0);  // bytes in resource, patched below
    // The image starts at 22, after the 6-byte header and the single 16-byte directory entry.
    Put32(out, 6 + 16);
    PutDib(out, image, true);
    // The image's byte count goes into the entry's size field at byte 14, counting everything
    // after the directory.
    Patch32(out, 6 + 8, static_cast<std::uint32_t>(out.size() - (6 + 16)));
    return out;
}

}  // namespace media
