// Cells of the board as the tests name them, and the solver's path through a game read from the
// screen.
#include "solving.h"

#include "support/solving.h"

namespace e2e {

std::vector<int> Neighbours(int cell) {
    std::vector<int> out;
    if (cell % 4 > 0) out.push_back(cell - 1);
    if (cell % 4 < 3) out.push_back(cell + 1);
    if (cell >= 4) out.push_back(cell - 4);
    if (cell < 12) out.push_back(cell + 4);
    return out;
}

std::pair<int, int> CellCentre(int cell) { return {BoardCell(cell).cx(), BoardCell(cell).cy()}; }

::testing::AssertionResult SolveShownGame(const std::array<int, 16>& board,
                                          const std::array<int, 16>& pattern, solver::Board& state,
                                          std::vector<int>& presses) {
    const int blank = BlankOf(board);
    if (blank < 0)
        return ::testing::AssertionFailure() << "the board does not show exactly one blank";
    if (std::count(pattern.begin(), pattern.end(), kUnknown) != 0)
        return ::testing::AssertionFailure() << "a pattern cell shows no known colour";
    // The hidden tile is the pattern's last, so the blank counts as that colour.
    state = solver::Board{board, blank};
    state.colour[blank] = pattern[15];
    auto solution = test_support::PressesToFirstMatch(state, pattern);
    if (!solution || solution->empty())
        return ::testing::AssertionFailure() << "the screen shows no solvable game";
    presses = std::move(*solution);
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
