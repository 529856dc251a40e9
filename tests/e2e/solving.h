// Moves on a game read from the screen, and playing it to its end with the solver, for either
// harness.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "screen.h"
#include "solver/solver.h"
#include "support/eventually.h"

namespace e2e {

// The cells beside `cell`: left, right, above, below.
std::vector<int> Neighbours(int cell);
// The centre of a board cell, in client coordinates.
std::pair<int, int> CellCentre(int cell);

// The solver's presses that finish the game of `board` and `pattern` read from the screen, cut at
// the first position that matches (the game ends there); `state` is the solver's start.
::testing::AssertionResult SolveShownGame(const std::array<int, 16>& board,
                                          const std::array<int, 16>& pattern, solver::Board& state,
                                          std::vector<int>& presses);

// The screen once the board's pixels differ from `before`.
template <typename Game>
Image AfterChange(Game& game, const Image& before) {
    const Rect board{kBoard.Left(0), kBoard.Top(0), 4 * kBoard.tile, 4 * kBoard.tile};
    Image now;
    test_support::Eventually(
        [&] {
            now = game.Capture();
            return now.Valid() && game.Pixels(now, board) != game.Pixels(before, board);
        },
        30, kPollMs);
    return now;
}

// The tile from `tile` now shows in `blank`, `tile` shows the sky, no other cell changed.
template <typename Game>
void ExpectOnlySwapped(const Game& game, const Image& before, const Image& after, int tile,
                       int blank) {
    for (int c = 0; c < 16; ++c) {
        if (c == blank) {
            EXPECT_TRUE(game.Pixels(after, BoardCell(blank)) ==
                        game.Pixels(before, BoardCell(tile)))
                << "cell " << blank << " does not show the tile that was in " << tile;
        } else if (c == tile) {
            EXPECT_EQ(game.Board(after)[tile], kBlank) << "cell " << tile << " is not the blank";
        } else {
            EXPECT_TRUE(game.Pixels(after, BoardCell(c)) == game.Pixels(before, BoardCell(c)))
                << "cell " << c << " changed";
        }
    }
}

// Plays the game shown in `start` up to its last press, which is left to the caller in `last`:
// the solver's presses in chunks, each chunk's outcome read back from the screen.
template <typename Game>
::testing::AssertionResult PlayToTheLastPress(Game& game, const Image& start, int& last) {
    solver::Board state;
    std::vector<int> presses;
    if (auto solved = SolveShownGame(game.Board(start), game.Pattern(start), state, presses);
        !solved)
        return solved;
    constexpr std::size_t kChunk = 25;
    for (std::size_t i = 0; i + 1 < presses.size();) {
        std::vector<std::pair<int, int>> points;
        for (; i + 1 < presses.size() && points.size() < kChunk; ++i) {
            if (!solver::ApplyPress(state, presses[i]))
                return ::testing::AssertionFailure()
                       << "the solver's press " << i << " is not a move";
            points.push_back(CellCentre(presses[i]));
        }
        std::array<int, 16> expected = state.colour;
        expected[state.blank] = kBlank;
        game.Click(points);
        if (!test_support::Eventually([&] { return game.Board(game.Capture()) == expected; }, 60,
                                      kPollMs))
            return ::testing::AssertionFailure()
                   << "the board differs from the solver's after press " << i << " of "
                   << presses.size();
    }
    last = presses.back();
    return ::testing::AssertionSuccess();
}

// Return on the completion box `box` closes it; the game runs on, New Game enabled and every
// tile, the hidden one too, in its `pattern` colour.
template <typename Game>
void ExpectReturnEndsTheCompletion(Game& game, const std::string& box,
                                   const std::array<int, 16>& pattern) {
    game.Key(box, "Return");
    EXPECT_TRUE(
        test_support::Eventually([&] { return game.OtherWindows("Tavra").empty(); }, 30, kPollMs))
        << "Return did not close the box";
    ASSERT_TRUE(game.Running());
    Image done;
    EXPECT_TRUE(test_support::Eventually(
        [&] {
            done = game.Capture();
            return game.Count(done, kNewGame, kCream) > 50;
        },
        30, kPollMs))
        << "New Game is still greyed";
    EXPECT_EQ(game.Board(done), pattern)
        << "every tile, the hidden one too, shows in its pattern colour";
}

}  // namespace e2e
