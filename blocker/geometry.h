// Where the board and pattern tiles sit on the main window, and the cell of a tile's position.
#pragma once

// Cells are numbered column + 4 * row, column and row from 0 to 3. A grid's tiles stand a few
// pixels inside its frame (the window's corner for the board, Bevel1's for the pattern), while
// the cell formula measures from the frame: the truncating division drops that inset, so the
// pattern subtracts 582 and 60 although its tiles start at 584 and 62, and the board subtracts
// nothing although its tiles start at 2. Every rule that needs a cell goes through CellAt, as
// the tile's place on screen is the only record of where it is.
struct TileGrid {
    int frameLeft, frameTop;  // the corner the cell formula measures from
    int inset;                // the first tile's offset from that corner, both ways
    int tile;                 // a tile's side, and the step from one cell to the next

    // The place of the tile in `cell`.
    constexpr int Left(int cell) const { return frameLeft + inset + tile * (cell % 4); }
    constexpr int Top(int cell) const { return frameTop + inset + tile * (cell / 4); }
    // The cell of a tile at (left, top).
    constexpr int CellAt(int left, int top) const {
        return (left - frameLeft) / tile + 4 * ((top - frameTop) / tile);
    }
};

// The sixteen large movable tiles left of the separator, spanning 2 to 562 both ways.
inline constexpr TileGrid kBoard{0, 0, 2, 140};
// The sixteen small tiles of the target pattern inside the frame Bevel1 at (582, 60).
inline constexpr TileGrid kPattern{582, 60, 2, 40};

// The main window's client area.
inline constexpr int kClientWidth = 761, kClientHeight = 562;

static_assert(kBoard.Left(15) == 422 && kBoard.Top(15) == 422 && kBoard.CellAt(422, 422) == 15);
static_assert(kPattern.Left(5) == 624 && kPattern.Top(5) == 102 && kPattern.CellAt(624, 102) == 5);
