// Playing a game to its end with the solver, for the tests that play whole games.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "solver/solver.h"

namespace test_support {

// The solver's presses for `board`, cut at the first position that matches `pattern`: the game
// ends there, though the solver's path may pass it on its way. Empty when the board matches
// already; nullopt when the solver finds no way or names a press that is not a move. Links
// tavra_solver.
inline std::optional<std::vector<int>> PressesToFirstMatch(const solver::Board& board,
                                                           const std::array<int, 16>& pattern) {
    auto presses = solver::SolvePresses(board, pattern);
    if (!presses) return presses;
    solver::Board walk = board;
    for (std::size_t i = 0; i < presses->size(); ++i) {
        if (solver::Matches(walk, pattern)) {
            presses->resize(i);
            break;
        }
        if (!solver::ApplyPress(walk, (*presses)[i])) return std::nullopt;
    }
    return presses;
}

}  // namespace test_support
