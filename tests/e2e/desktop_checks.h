// Checks shared by the desktop tests: the board read from a layout image, and a press that moves a
// tile.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "screen.h"
#include "solving.h"
#include "support/eventually.h"

namespace e2e {

// The board of a layout image (Layout), whose client area starts at its corner.
inline std::array<int, 16> BoardOf(const Image& layout, const Swatches& swatches) {
    return ReadGrid(layout, 0, 0, kBoard, swatches);
}

// A cell beside `blank`.
inline int NeighbourOf(int blank) { return blank % 4 < 3 ? blank + 1 : blank - 1; }

// Presses the tile beside the blank where it shows on screen (`shown` reads the board shown now,
// `press` turns layout points into a press); the tile then shows in the blank's cell and its own
// cell is the blank.
inline ::testing::AssertionResult PressMovesATile(const std::function<std::array<int, 16>()>& shown,
                                                  const std::function<void(int, int)>& press) {
    const auto board = shown();
    const int blank = BlankOf(board);
    if (blank < 0)
        return ::testing::AssertionFailure() << "the board does not show exactly one blank";
    if (std::count(board.begin(), board.end(), kUnknown) != 0)
        return ::testing::AssertionFailure() << "a board cell shows no known swatch";
    const int tile = NeighbourOf(blank);
    press(BoardCell(tile).cx(), BoardCell(tile).cy());
    std::array<int, 16> after{};
    const bool moved = test_support::Eventually(
        [&] {
            after = shown();
            return after[tile] == kBlank && after[blank] == board[tile];
        },
        15);
    if (!moved)
        return ::testing::AssertionFailure() << "the press on cell " << tile << " moved nothing";
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
