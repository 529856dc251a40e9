// Reading the screen: captured pixels, the main window's places, and the colour of a tile.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "blocker/geometry.h"

namespace e2e {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A capture: 3 bytes a pixel, rows top down.
struct Image {
    int width = 0, height = 0;
    std::string rgb;

    bool Valid() const;
    Rgb At(int x, int y) const;
    Rgb Average(int x, int y, int w, int h) const;
    int Count(int x, int y, int w, int h, Rgb colour) const;
    // The rows of a rectangle, for comparing two captures.
    std::string Region(int x, int y, int w, int h) const;
};

// Where things are, in client coordinates of the main window.
struct Rect {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};
inline Rect BoardCell(int c) { return {kBoard.Left(c), kBoard.Top(c), kBoard.tile, kBoard.tile}; }
inline Rect PatternCell(int c) {
    return {kPattern.Left(c), kPattern.Top(c), kPattern.tile, kPattern.tile};
}
inline constexpr Rect kNewGame{582, 244, 165, 41};
inline constexpr Rect kHelpButton{582, 508, 49, 41};
inline constexpr Rect kClose{632, 508, 117, 41};
inline constexpr Rect kSfxBox{656, 384, 12, 12};
inline constexpr Rect kSfxLabel{612, 380, 93, 23};
inline constexpr Rect kMovesPanel{582, 444, 65, 29};
inline constexpr Rect kTimePanel{680, 444, 65, 29};
inline constexpr Rect kHelpPanel{136, 140, 505, 321};
inline constexpr Rect kHelpOk{136 + 200, 140 + 280, 101, 33};
inline constexpr Rect kHelpLink{136 + 120, 140 + 248, 261, 25};
inline constexpr Rgb kCream{255, 251, 240};
inline constexpr Rgb kPanelBlue{0, 64, 128};

inline constexpr int kBlank = -1, kUnknown = -2;

// How often the end-to-end tests look again: reading the screen is slow, and polling it less
// often leaves the game under test the CPU.
inline constexpr int kPollMs = 50;
// Swatch files in the order of the game's colour numbers.
inline constexpr std::array<const char*, 6> kSwatchNames = {"redBlk",  "blublk",  "grnBlk",
                                                            "yellblk", "purpBlk", "cyanBlk"};

// A tile's upper triangle holds its colour; its centre is near white, which the sky never is.
Rect UpperTriangle(int size);
Rect Centre(int size);

// Reference colours of the six swatches at one tile size, measured from the generated JPEGs.
class Swatches {
public:
    bool Load(const std::filesystem::path& assets, int size);
    // The colour number of the tile drawn at (x, y), kBlank for the background, kUnknown otherwise.
    int Classify(const Image& screen, int x, int y, int size) const;

private:
    std::array<Rgb, 6> refs_{};
};

}  // namespace e2e
