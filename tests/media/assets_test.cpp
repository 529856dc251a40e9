// The embedded pictures and sounds: the formats the game was built around, and how they look and
// sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "assets/assets.h"
#include "media/bmp.h"
#include "media/jpeg.h"
#include "media/wave.h"
#include "ui/resources.h"

namespace test_assets {
std::span<const ui::Resource> DesktopSounds();  // the build machine's sounds, embedded here
}

namespace {

// On Windows the icon is a resource of the executable for the system's window classes alone, not
// in the table (tests/windows checks it there).
#ifdef _WIN32
constexpr bool kIconInTable = false;
#else
constexpr bool kIconInTable = true;
#endif

// As the game looks it up: made on first use where the table says so.
std::span<const std::uint8_t> Find(std::string_view type, std::string_view name) {
    const auto bytes = ui::FindIn(assets::ModuleResources(), type, name);
    if (bytes.empty()) ADD_FAILURE() << "no resource " << type << "/" << name;
    return bytes;
}

// Every file the game looks up by type and name is there, once, and reads with the decoder the
// game uses for that type.
TEST(Assets, EveryResourceTheGameLoadsIsThereOnceAndReadable) {
    const struct {
        const char* type;
        const char* name;
    } wanted[] = {{"JPEG", "redBlk"}, {"JPEG", "yellblk"},  {"JPEG", "grnBlk"},
                  {"JPEG", "blublk"}, {"JPEG", "purpBlk"},  {"JPEG", "cyanBlk"},
                  {"JPEG", "Image1"}, {"ICON", "MAINICON"}, {"BITMAP", "CloseGlyph"},
                  {"WAVE", "MOVE"},   {"WAVE", "DONE"}};
    for (const auto& w : wanted) {
        if (!kIconInTable && std::string_view(w.type) == "ICON") continue;
        SCOPED_TRACE(std::string(w.type) + "/" + w.name);
        const auto table = assets::ModuleResources();
        EXPECT_EQ(std::count_if(
                      table.begin(), table.end(),
                      [&](const ui::Resource& r) { return r.type == w.type && r.name == w.name; }),
                  1);
        const auto bytes = Find(w.type, w.name);
        const std::string_view type = w.type;
        const bool readable = (type == "JPEG" && media::DecodeJpeg(bytes)) ||
                              (type == "ICON" && media::DecodeIco(bytes)) ||
                              (type == "BITMAP" && media::DecodeBmp(bytes)) ||
                              (type == "WAVE" && media::ParseWave(bytes));
        EXPECT_TRUE(readable);
    }
}

// ---- Pictures

struct JpegCase {
    const char* name;
    bool progressive;
};
const JpegCase kJpegs[] = {{"redBlk", false}, {"yellblk", false}, {"grnBlk", false},
                           {"blublk", true},  {"purpBlk", false}, {"cyanBlk", false},
                           {"Image1", false}};

TEST(Assets, JpegsAre150SquareJfifColour) {
    for (const JpegCase& c : kJpegs) {
        SCOPED_TRACE(c.name);
        const auto bytes = Find("JPEG", c.name);
        const auto info = media::InspectJpeg(bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 150);
        EXPECT_EQ(info->height, 150);
        EXPECT_EQ(info->components, 3);
        EXPECT_TRUE(info->jfif);
        EXPECT_EQ(info->progressive, c.progressive);
        const auto image = media::DecodeJpeg(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->rgb.size(), 150u * 150u * 3u);
    }
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Mean colour of the rectangle [x0, x1) x [y0, y1).
Rgb Mean(const media::Image& image, int x0, int y0, int x1, int y1) {
    Rgb sum;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = image.At(x, y);
            sum.r += (p >> 16) & 0xFF;
            sum.g += (p >> 8) & 0xFF;
            sum.b += p & 0xFF;
            ++n;
        }
    }
    return {sum.r / n, sum.g / n, sum.b / n};
}

double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Mean brightness of the pixels within `band` of the edge.
double RimLuma(const media::Image& image, int band) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (std::min({x, y, image.width - 1 - x, image.height - 1 - y}) >= band) continue;
            const std::uint32_t p = image.At(x, y);
            sum += Luma({static_cast<double>((p >> 16) & 0xFF),
                         static_cast<double>((p >> 8) & 0xFF), static_cast<double>(p & 0xFF)});
            ++n;
        }
    }
    return sum / n;
}

TEST(Assets, SwatchesAreDistinctBlocksDarkAtTheRim) {
    const char* names[] = {"redBlk", "yellblk", "grnBlk", "blublk", "purpBlk", "cyanBlk"};
    std::array<Rgb, 6> means;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        const auto image = media::DecodeJpeg(Find("JPEG", names[i]));
        ASSERT_TRUE(image);
        means[i] = Mean(*image, 0, 0, 150, 150);
        const double centre = Luma(Mean(*image, 70, 70, 80, 80));
        const double rim = RimLuma(*image, 6);
        EXPECT_LT(rim + 60, centre) << "rim " << rim << " centre " << centre;
        EXPECT_GT(centre, 200) << "the apex should be nearly white";
    }
    // The whole-picture mean is what remains of a swatch when it is drawn small.
    for (std::size_t i = 0; i < 6; ++i) {
        for (std::size_t j = i + 1; j < 6; ++j) {
            const double d = std::hypot(means[i].r - means[j].r, means[i].g - means[j].g,
                                        means[i].b - means[j].b);
            EXPECT_GT(d, 70) << names[i] << " vs " << names[j];
        }
    }
}

TEST(Assets, IconIs32SquareIn16ColoursWithTransparentGaps) {
    if (!kIconInTable) GTEST_SKIP() << "the icon is the executable's resource here";
    const auto bytes = Find("ICON", "MAINICON");
    const auto info = media::InspectIco(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->height, 32);
    EXPECT_EQ(info->bitsPerPixel, 4);
    EXPECT_EQ(info->paletteColours, 16);
    const auto image = media::DecodeIco(bytes);
    ASSERT_TRUE(image);
    const auto transparent = std::count_if(image->pixels.begin(), image->pixels.end(),
                                           [](std::uint32_t p) { return (p >> 24) == 0; });
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 32 * 32 / 4);
}

// The hue a player would name, from the strong channels of an opaque pixel.
std::string HueOf(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int top = std::max({r, g, b});
    if (top - std::min({r, g, b}) < 16) return "grey";
    const bool R = r > top / 2, G = g > top / 2, B = b > top / 2;
    if (R && G && !B) return "yellow";
    if (!R && G && B) return "cyan";
    if (R && !G && B) return "purple";
    if (R && !G && !B) return "red";
    if (!R && G && !B) return "green";
    if (!R && !G && B) return "blue";
    return "other";
}

// Nine tiles of ten pixels, a pixel apart: blue, yellow, cyan / blue, green, yellow / red,
// purple, purple, each with a grey centre lit on its upper and left side.
TEST(Assets, IconShowsNineTilesInTheirOrderWithGreyCentres) {
    if (!kIconInTable) GTEST_SKIP() << "the icon is the executable's resource here";
    const auto image = media::DecodeIco(Find("ICON", "MAINICON"));
    ASSERT_TRUE(image);
    const char* const order[3][3] = {
        {"blue", "yellow", "cyan"}, {"blue", "green", "yellow"}, {"red", "purple", "purple"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
            const int x = col * 11, y = row * 11;
            EXPECT_EQ(HueOf(image->At(x + 1, y + 1)), order[row][col]);
            EXPECT_EQ(HueOf(image->At(x + 8, y + 5)), order[row][col]);
            const std::uint32_t centre = image->At(x + 5, y + 5), lit = image->At(x + 3, y + 5);
            EXPECT_EQ(HueOf(centre), "grey");
            EXPECT_EQ(HueOf(lit), "grey");
            EXPECT_GT(lit & 0xFF, centre & 0xFF) << "the centre's upper-left edge is lighter";
            EXPECT_EQ(image->At(x + 5, y + 5) >> 24, 0xFFu);
        }
    }
    for (int gap : {10, 21}) EXPECT_EQ(image->At(gap, 5) >> 24, 0u) << "the gap at " << gap;
}

// A red square with a black border over a grey shadow two pixels down and right.
TEST(Assets, CloseGlyphIsARedSquareWithABorderAndAShadow) {
    const auto image = media::DecodeBmp(Find("BITMAP", "CloseGlyph"));
    ASSERT_TRUE(image);
    for (int i = 1; i <= 12; ++i) {
        for (const auto& [x, y] :
             {std::pair{i, 1}, std::pair{i, 12}, std::pair{1, i}, std::pair{12, i}})
            EXPECT_EQ(image->At(x, y) & 0xFFFFFF, 0x000000u) << "border at " << x << "," << y;
    }
    EXPECT_EQ(HueOf(image->At(7, 7)), "red");
    for (const auto& [x, y] :
         {std::pair{13, 7}, std::pair{14, 14}, std::pair{7, 13}, std::pair{3, 14}}) {
        const std::uint32_t shadow = image->At(x, y);
        EXPECT_EQ(HueOf(shadow), "grey") << x << "," << y;
        EXPECT_NE(shadow & 0xFFFFFF, 0x000000u) << "the shadow is not the border's black";
    }
    const std::uint32_t key = image->At(0, 15);
    EXPECT_EQ(image->At(15, 0), key) << "beside the shadow's start, the key colour";
    EXPECT_EQ(image->At(13, 1), key);
}

TEST(Assets, CloseGlyphIs16SquareIn16ColoursWithAKeyCorner) {
    const auto bytes = Find("BITMAP", "CloseGlyph");
    const auto info = media::InspectBmp(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 16);
    EXPECT_EQ(info->height, 16);
    EXPECT_EQ(info->bitsPerPixel, 4);
    EXPECT_EQ(info->paletteColours, 16);
    const auto image = media::DecodeBmp(bytes);
    ASSERT_TRUE(image);
    // The bottom-left pixel names the transparent colour, so the drawing must not use it:
    // everything inside the square and its shadow differs from it.
    const std::uint32_t key = image->At(0, 15);
    for (int y = 1; y <= 14; ++y) {
        for (int x = 1; x <= 14; ++x) {
            if (x >= 13 && y <= 2) continue;  // corners the shadow leaves empty
            if (x <= 2 && y >= 13) continue;
            EXPECT_NE(image->At(x, y), key) << x << "," << y;
        }
    }
    const std::uint32_t face = image->At(7, 7);
    EXPECT_GT((face >> 16) & 0xFF, 2 * ((face >> 8) & 0xFF)) << "the square should be red";
}

// ---- Sounds

// Root-mean-square level of each window of `seconds`, all channels together.
std::vector<double> Envelope(const media::WaveInfo& info, double seconds) {
    const std::vector<float> samples = media::DecodeSamples(info);
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    const auto window = static_cast<std::size_t>(seconds * info.sampleRate) * channels;
    std::vector<double> levels;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) sum += double{samples[i]} * samples[i];
        levels.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return levels;
}

double LoudestAt(const std::vector<double>& levels, double seconds) {
    const auto it = std::max_element(levels.begin(), levels.end());
    return (static_cast<double>(it - levels.begin()) + 0.5) * seconds;
}

struct WaveCase {
    const char* name;
    std::uint16_t tag;
    int channels, rate, bits;
    std::size_t frames;
};

TEST(Assets, SoundsHaveTheirFormats) {
    const WaveCase cases[] = {{"MOVE", media::kWaveMuLaw, 2, 22050, 8, 4800},
                              {"DONE", media::kWaveFloat, 1, 11025, 32, 35803}};
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = media::ParseWave(Find("WAVE", c.name));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->formatTag, c.tag);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->bitsPerSample, c.bits);
        EXPECT_EQ(info->frames, c.frames);
        EXPECT_TRUE(info->hasFact);
        EXPECT_EQ(info->factFrames, c.frames);
        EXPECT_TRUE(info->hasPeak);
        // The PEAK chunk must tell the truth about the samples.
        const std::vector<float> samples = media::DecodeSamples(*info);
        ASSERT_EQ(samples.size(), c.frames * static_cast<std::size_t>(c.channels));
        ASSERT_EQ(info->peaks.size(), static_cast<std::size_t>(c.channels));
        for (std::size_t ch = 0; ch < info->peaks.size(); ++ch) {
            const auto& peak = info->peaks[ch];
            ASSERT_LT(peak.frame, c.frames);
            EXPECT_FLOAT_EQ(
                std::fabs(samples[peak.frame * static_cast<std::size_t>(c.channels) + ch]),
                peak.value);
            for (std::size_t f = 0; f < c.frames; ++f) {
                ASSERT_LE(std::fabs(samples[f * static_cast<std::size_t>(c.channels) + ch]),
                          peak.value);
            }
            EXPECT_GT(peak.value, 0.5f);
            EXPECT_LT(peak.value, 0.95f);
        }
    }
}

TEST(Assets, MoveIsAKnockThatDiesAway) {
    const auto info = media::ParseWave(Find("WAVE", "MOVE"));
    ASSERT_TRUE(info);
    const double window = 0.005;
    const std::vector<double> levels = Envelope(*info, window);
    const double at = LoudestAt(levels, window);
    EXPECT_GT(at, 0.02);
    EXPECT_LT(at, 0.1);
    const double loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_LT(levels.back(), loudest / 100) << "it should have faded out by the end";
    EXPECT_LT(levels.front(), loudest / 10) << "the knock comes after the start";
}

TEST(Assets, DoneSwellsThenFadesSlowly) {
    const auto info = media::ParseWave(Find("WAVE", "DONE"));
    ASSERT_TRUE(info);
    const double window = 0.05;
    const std::vector<double> levels = Envelope(*info, window);
    const double at = LoudestAt(levels, window);
    EXPECT_GT(at, 0.2);
    EXPECT_LT(at, 0.45);
    const double loudest = *std::max_element(levels.begin(), levels.end());
    // Still ringing a second after the swell, yet much quieter by the end.
    EXPECT_GT(levels[static_cast<std::size_t>(1.3 / window)], loudest / 10);
    const std::size_t tail = levels.size() - static_cast<std::size_t>(0.25 / window);
    for (std::size_t i = tail; i < levels.size(); ++i) EXPECT_LT(levels[i], loudest / 10) << i;
}

// The page makes the sounds with their generators instead of downloading them: what it plays
// must be the desktop's samples, bit for bit. Here the desktop's files are the ones the build
// machine wrote, embedded in this test; the game's are the ones its table gives.
TEST(Assets, TheSoundsAreTheDesktopsWhereverTheyAreMade) {
    for (const char* name : {"MOVE", "DONE"}) {
        SCOPED_TRACE(name);
        const auto desktop = ui::FindIn(test_assets::DesktopSounds(), "WAVE", name);
        const auto game = Find("WAVE", name);
        const auto desktopInfo = media::ParseWave(desktop), gameInfo = media::ParseWave(game);
        ASSERT_TRUE(desktopInfo && gameInfo);
        const std::vector<float> expected = media::DecodeSamples(*desktopInfo);
        const std::vector<float> made = media::DecodeSamples(*gameInfo);
        ASSERT_EQ(made.size(), expected.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < made.size(); ++i)
            differ += std::memcmp(&made[i], &expected[i], sizeof(float)) != 0;
        EXPECT_EQ(differ, 0u) << "of " << made.size() << " samples";
        EXPECT_EQ(gameInfo->formatTag, desktopInfo->formatTag);
        EXPECT_EQ(gameInfo->channels, desktopInfo->channels);
        EXPECT_EQ(gameInfo->sampleRate, desktopInfo->sampleRate);
        EXPECT_TRUE(std::equal(game.begin(), game.end(), desktop.begin(), desktop.end()));
    }
}

}  // namespace
