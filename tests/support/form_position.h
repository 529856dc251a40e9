// The game's form as the solver reads it: each board cell's colour, the blank's cell and the
// pattern, read from the tiles' places and tags as the game's own rules read them.
#pragma once

#include <array>
#include <cstddef>

#include "blocker/blocker.h"
#include "solver/solver.h"

namespace test_support {

struct FormPosition {
    solver::Board board;
    std::array<int, 16> pattern{};
};

// The sixteenth board tile is the blank, hidden during play. Links tavra_solver and the game.
inline FormPosition PositionOf(const TForm1& form) {
    FormPosition at;
    for (std::size_t i = 0; i < 16; ++i) {
        const ui::TImage* tile = form.BoardTiles[i];
        at.board.colour[static_cast<std::size_t>(TForm1::BoardCell(tile))] = tile->Tag;
        const ui::TImage* mark = form.PatternTiles[i];
        at.pattern[static_cast<std::size_t>(TForm1::PatternCell(mark))] = mark->Tag;
    }
    at.board.blank = TForm1::BoardCell(form.BoardTiles[15]);
    return at;
}

}  // namespace test_support
