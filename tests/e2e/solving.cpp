// Cells of the board as the tests name them, and the solver's path through a game read from the
// screen.
#include "solving.h"

namespace e2e {

int BlankOf(const std::array<int, 16>& board) {
    const auto found = std::find(board.begin(), board.end(), kBlank);
    return std::count(board.begin(), board.end(), kBlank) == 1
               ? static_cast<int>(found - board.begin())
               : -1;
}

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
    auto solution = solver::SolvePresses(state, pattern);
    if (!solution || solution->empty())
        return ::testing::AssertionFailure() << "the screen shows no solvable game";
    // The game ends at the first match, which the solver's path may pass on its way.
    solver::Board probe = state;
    for (std::size_t i = 0; i < solution->size(); ++i) {
        if (!solver::ApplyPress(probe, (*solution)[i]))
            return ::testing::AssertionFailure() << "the solver's press " << i << " is not a move";
        if (solver::Matches(probe, pattern)) {
            solution->resize(i + 1);
            break;
        }
    }
    presses = std::move(*solution);
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
