// Reading a captured screen: pixels, the game's tile places, the colour of a tile, and the board
// and pattern read from a frame. Shared by every harness that drives a built game from outside.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "blocker/geometry.h"

namespace test_support {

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

// What a cell read from the screen shows besides a colour number.
inline constexpr int kBlank = -1, kUnknown = -2;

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

// The colour number, kBlank or kUnknown in each cell of `grid` (the board or the pattern) on a
// screen where the game's client area begins at (left, top); `swatches` are loaded at the grid's
// tile size.
std::array<int, 16> ReadGrid(const Image& screen, int left, int top, const TileGrid& grid,
                             const Swatches& swatches);

// The blank's cell, or -1 unless the board shows exactly one blank.
int BlankOf(const std::array<int, 16>& board);

}  // namespace test_support
