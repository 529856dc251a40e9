// Puzzle solver for tests and benchmarks: finds a press sequence that makes a board match a
// pattern.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace solver {

// A 4 x 4 board; cell = column + 4 * row.
struct Board {
    std::array<int, 16> colour{};  // colour of the tile in each cell, the blank's included
    int blank = 15;                // the blank's cell
};

// Board cells to press, in order; each press is a neighbour of the blank at that moment, and
// applying them all makes the board match the pattern (empty when it already does).
// nullopt when the colour multisets differ or the blank is off the board. With colours that
// some three tiles share, as in the game, every other board is solved. Only with colours that
// no three tiles share can a board have no solution; nullopt then too.
std::optional<std::vector<int>> SolvePresses(const Board& board,
                                             const std::array<int, 16>& pattern);

// Applies one press; returns false and leaves the board as it was when the cell is not a
// horizontal or vertical neighbour of the blank.
bool ApplyPress(Board& board, int cell);

// True when every cell's colour, the blank's included, equals the pattern's.
bool Matches(const Board& board, const std::array<int, 16>& pattern);

}  // namespace solver
