// Build-time generator of the game's pictures and sounds, all drawn and synthesised here (the
// sounds' own generators, chime.cpp and knock.cpp, also run in the page).
//
// Usage: tavra_assetgen <output folder>. The output depends on nothing but these files: fixed
// seeds, our own random numbers (the standard distributions differ between libraries).
// tavra_assetgen --glyphs ... draws the text faces (glyphgen.cpp); --check-text ... checks the
// game's strings against them (textcheck.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chime.h"
#include "glyphgen.h"
#include "knock.h"
#include "media/bmp.h"
#include "media/image.h"
#include "media/jpeg.h"
#include "media/png.h"
#include "synthesis.h"
#include "textcheck.h"

namespace {

using assets::Random;
using assets::Smoothstep;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

std::uint32_t Pack(Rgb c) {
    const auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return media::Argb(0xFF, channel(c.r), channel(c.g), channel(c.b));
}

// ---------------------------------------------------------------------------------------
// Pictures

constexpr int kPictureSize = 150;
constexpr int kJpegQuality = 94;

// The six block colours, as the player names them.
constexpr Rgb kRed{0.86, 0.12, 0.10};
constexpr Rgb kBlue{0.10, 0.22, 0.92};
constexpr Rgb kGreen{0.12, 0.68, 0.18};
constexpr Rgb kYellow{0.96, 0.80, 0.08};
constexpr Rgb kPurple{0.66, 0.16, 0.80};
constexpr Rgb kCyan{0.05, 0.76, 0.84};

// A bevelled block seen from above: four triangular faces meeting at the centre, lit from
// the upper left, running from a dark rim in the block's colour to a near-white apex.
Rgb BlockShade(Rgb base, double u, double v) {
    const double d = std::max(std::fabs(u), std::fabs(v));  // 1 at the rim, 0 at the centre
    const double s = 1 - d;
    double light = 0;
    if (std::fabs(v) >= std::fabs(u)) {
        light = v < 0 ? 0.22 : -0.30;  // top face catches the light, bottom is in shade
    } else {
        light = u < 0 ? 0.08 : -0.16;
    }
    Rgb c = Scale(base, 0.50 + 0.50 * Smoothstep(0.0, 0.45, s));
    c = Mix(c, {1, 1, 1}, 0.90 * std::pow(Smoothstep(0.30, 1.0, s), 1.5));
    // The faces converge towards the apex, so the light difference fades a little there.
    light *= 1 - 0.45 * Smoothstep(0.5, 1.0, s);
    c = light > 0 ? Mix(c, {1, 1, 1}, light) : Scale(c, 1 + light);
    // A thin dark outline keeps neighbouring blocks apart on the board.
    return Scale(c, 0.55 + 0.45 * Smoothstep(0.0, 0.035, s));
}

media::Image Swatch(Rgb base) {
    constexpr int kSub = 4;  // supersampling per axis, for clean diagonals
    media::Image image{kPictureSize, kPictureSize, {}, {}};
    image.pixels.reserve(kPictureSize * kPictureSize);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            Rgb sum;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double u = ((x + (sx + 0.5) / kSub) / kPictureSize) * 2 - 1;
                    const double v = ((y + (sy + 0.5) / kSub) / kPictureSize) * 2 - 1;
                    const Rgb c = BlockShade(base, u, v);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            image.pixels.push_back(Pack(Scale(sum, 1.0 / (kSub * kSub))));
        }
    }
    return image;
}

// Value noise on a lattice that wraps every `period` cells, so the texture tiles.
class TileNoise {
public:
    TileNoise(int period, Random& random) : period_(period) {
        values_.resize(static_cast<std::size_t>(period * period));
        for (double& v : values_) v = random.Unit();
    }
    double At(double x, double y) const {  // x, y in cells
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = Fade(x - fx), ty = Fade(y - fy);
        const double top = Lerp(Cell(ix, iy), Cell(ix + 1, iy), tx);
        const double bottom = Lerp(Cell(ix, iy + 1), Cell(ix + 1, iy + 1), tx);
        return Lerp(top, bottom, ty);
    }

private:
    static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double a, double b, double t) { return a + (b - a) * t; }
    double Cell(int x, int y) const {
        const int wx = ((x % period_) + period_) % period_,
                  wy = ((y % period_) + period_) % period_;
        return values_[static_cast<std::size_t>(wy * period_ + wx)];
    }
    int period_;
    std::vector<double> values_;
};

// Soft clouds: few, broad octaves, since the picture is blown up five times without smoothing.
media::Image Background() {
    Random random(0x7A57A1);
    struct Octave {
        int period;
        double weight;
        TileNoise noise;
    };
    std::vector<Octave> octaves;
    double weight = 1.0;
    for (int period : {2, 4, 8, 16}) {
        octaves.push_back({period, weight, TileNoise(period, random)});
        weight *= 0.48;
    }
    const TileNoise warpX(4, random), warpY(4, random);
    std::vector<double> field;
    field.reserve(kPictureSize * kPictureSize);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            double u = static_cast<double>(x) / kPictureSize,
                   v = static_cast<double>(y) / kPictureSize;
            // Warping the lookup by a broad noise makes the clouds billow instead of sitting on
            // the lattice. The warp itself tiles, so the texture still does.
            u += 0.08 * (warpX.At(u * 4, v * 4) - 0.5);
            v += 0.08 * (warpY.At(u * 4, v * 4) - 0.5);
            double sum = 0;
            for (const Octave& o : octaves)
                sum += o.weight * o.noise.At(u * o.period, v * o.period);
            field.push_back(sum);
        }
    }
    const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
    const double low = *lo, range = *hi - *lo;
    const Rgb deep{0.04, 0.12, 0.38}, mid{0.16, 0.40, 0.76}, sky{0.66, 0.84, 0.97};
    media::Image image{kPictureSize, kPictureSize, {}, {}};
    for (double f : field) {
        const double t = (f - low) / range;
        const Rgb c = t < 0.5 ? Mix(deep, mid, Smoothstep(0.0, 0.5, t))
                              : Mix(mid, sky, Smoothstep(0.5, 1.0, t));
        image.pixels.push_back(Pack(c));
    }
    return image;
}

// The program icon: a 3 x 3 grid of the game's tiles, each with a grey centre, in 16 colours.
media::IndexedImage Icon() {
    // Index 0 is black, as an icon's masked pixels must be.
    enum : std::uint8_t { kBlack, kGrey, kLightGrey, kWhite, kColours };
    const std::array<Rgb, 6> colours{kBlue, kYellow, kCyan, kGreen, kRed, kPurple};
    media::IndexedImage icon;
    icon.width = icon.height = 32;
    icon.palette = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    for (const Rgb& c : colours) icon.palette.push_back(Pack(c) & 0xFFFFFF);
    for (const Rgb& c : colours) icon.palette.push_back(Pack(Scale(c, 0.5)) & 0xFFFFFF);
    const auto bright = [](int colour) { return static_cast<std::uint8_t>(kColours + colour); };
    const auto dark = [](int colour) { return static_cast<std::uint8_t>(kColours + 6 + colour); };
    enum { B, Y, C, G, R, P };
    const int grid[3][3] = {{B, Y, C}, {B, G, Y}, {R, P, P}};

    icon.indices.assign(32 * 32, kBlack);
    icon.masked.assign(32 * 32, 1);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int colour = grid[row][col];
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    std::uint8_t index = bright(colour);
                    if (x == 9 || y == 9) index = dark(colour);  // shaded lower and right edge
                    if (x >= 3 && x <= 6 && y >= 3 && y <= 6) {  // the grey centre
                        index = (x == 3 || y == 3) ? kLightGrey : kGrey;
                    }
                    const std::size_t at =
                        static_cast<std::size_t>((row * 11 + y) * 32 + col * 11 + x);
                    icon.indices[at] = index;
                    icon.masked[at] = 0;
                }
            }
        }
    }
    return icon;
}

media::Image ScaleUp(const media::Image& image, int factor) {
    media::Image out;
    out.width = image.width * factor;
    out.height = image.height * factor;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.At(x / factor, y / factor));
    return out;
}

// The close button: a red square with a black border and a grey drop shadow. The bottom-left
// pixel is the key colour that the program treats as transparent.
media::IndexedImage CloseGlyph() {
    enum : std::uint8_t { kBorder, kDarkFace, kFace, kShadow, kKey, kBevel };
    media::IndexedImage glyph;
    glyph.width = glyph.height = 16;
    glyph.palette = {0x000000, 0x800000, 0xFF0000, 0x808080, 0xFF00FF, 0xFF8080};
    glyph.palette.resize(16, 0x000000);  // a 16-colour bitmap, as the game has always used
    glyph.indices.assign(16 * 16, kKey);
    const auto put = [&](int x, int y, std::uint8_t index) {
        glyph.indices[static_cast<std::size_t>(y * 16 + x)] = index;
    };
    for (int y = 3; y <= 14; ++y) {
        for (int x = 3; x <= 14; ++x) put(x, y, kShadow);
    }
    for (int y = 1; y <= 12; ++y) {
        for (int x = 1; x <= 12; ++x) {
            std::uint8_t index = kFace;
            if (x == 1 || y == 1 || x == 12 || y == 12) {
                index = kBorder;
            } else if (x == 2 || y == 2) {
                index = kBevel;  // a one-pixel bevel so the square looks pressable
            } else if (x == 11 || y == 11) {
                index = kDarkFace;
            }
            put(x, y, index);
        }
    }
    return glyph;
}

// ---------------------------------------------------------------------------------------

bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "tavra_assetgen: nothing to write for %s\n", path.string().c_str());
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "tavra_assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--glyphs")
        return assets::GenerateGlyphs(argc - 1, argv + 1);
    if (argc >= 2 && std::string_view(argv[1]) == "--check-text")
        return assets::CheckText(argc - 1, argv + 1);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavra_assetgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);

    struct SwatchFile {
        const char* name;
        Rgb colour;
        bool progressive;
    };
    // The blue one has always been a progressive JPEG; the loader must cope with both.
    const SwatchFile swatches[] = {{"redBlk.jpg", kRed, false},     {"blublk.jpg", kBlue, true},
                                   {"grnBlk.jpg", kGreen, false},   {"yellblk.jpg", kYellow, false},
                                   {"purpBlk.jpg", kPurple, false}, {"cyanBlk.jpg", kCyan, false}};
    bool ok = true;
    for (const SwatchFile& s : swatches) {
        ok &= Write(dir / s.name, media::EncodeJpeg(Swatch(s.colour), kJpegQuality, s.progressive));
    }
    ok &= Write(dir / "Image1.jpg", media::EncodeJpeg(Background(), kJpegQuality, false));
    const std::vector<std::uint8_t> icon = media::EncodeIco(Icon());
    ok &= Write(dir / "MAINICON.ico", icon);
    // The desktop's icons and the web page's (192 and 512): the same 32 x 32 design, each pixel
    // blown up to a square.
    if (auto decoded = media::DecodeIco(icon)) {
        for (int size : {32, 64, 128, 192, 256, 512})
            ok &= Write(dir / ("tavra-" + std::to_string(size) + ".png"),
                        media::EncodePng(ScaleUp(*decoded, size / decoded->width)));
    } else {
        ok = false;
    }
    ok &= Write(dir / "CloseGlyph.bmp", media::EncodeBmp(CloseGlyph()));
    ok &= Write(dir / "MOVE.wav", assets::MoveWave());
    ok &= Write(dir / "DONE.wav", assets::CompletionWave());
    return ok ? 0 : 1;
}
