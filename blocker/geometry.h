// The main window's designed layout: where the board and pattern tiles sit and the cell of a
// tile's position, and the place of every control a player sees.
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

// A designed control's place on its parent, as the form designer left it.
struct Place {
    int left, top, width, height;

    constexpr int CentreX() const { return left + width / 2; }
    constexpr int CentreY() const { return top + height / 2; }
    // This place, of a control on `parent`, in the coordinates `parent` itself is placed in.
    constexpr Place On(const Place& parent) const {
        return {parent.left + left, parent.top + top, width, height};
    }
};

// The designed controls' places, named once for the form and for the tests that press them.
namespace designed {

// Right of the separator, top down. A self-sizing label's width and height are its designed
// ones, which its caption's size replaces.
inline constexpr Place kTitle{616, 4, 105, 39};      // Label2, "TAVRA"
inline constexpr Place kSubtitle{592, 40, 149, 13};  // Label8
inline constexpr Place kPatternFrame{kPattern.frameLeft, kPattern.frameTop, 165, 165};  // Bevel1
inline constexpr Place kNewGameButton{582, 244, 165, 41};  // NewGameBtn
inline constexpr Place kSfxLabel{612, 380, 93, 23};        // Label9, "SFX     On"
inline constexpr Place kSfxBox{656, 384, 12, 12};          // SFX, over Label9's gap
inline constexpr Place kMovesLabel{584, 416, 65, 23};      // Label3
inline constexpr Place kTimeLabel{680, 416, 65, 23};       // Label4
inline constexpr Place kMovesCounter{582, 444, 65, 29};    // Panel2
inline constexpr Place kTimeCounter{680, 444, 65, 29};     // DisplayTime
inline constexpr Place kHelpButton{582, 508, 49, 41};      // SpeedButton2, "?"
inline constexpr Place kCloseButton{632, 508, 117, 41};    // SpeedButton1
// The separator Bevel2, a line down the left edge of a box taller than the window.
inline constexpr Place kSeparator{562, 0, 9, 573};

// The help panel Panel1, over the board and hidden until "?"; its controls are placed on it.
inline constexpr Place kHelpPanel{136, 140, 505, 321};
inline constexpr Place kHelpTitle{12, 12, 477, 25};   // Label5
inline constexpr Place kHelpText{40, 68, 437, 181};   // Label6
inline constexpr Place kHelpLink{120, 248, 261, 25};  // Label7, self-sizing
inline constexpr Place kHelpOk{200, 280, 101, 33};    // SpeedButton3

}  // namespace designed

static_assert(kBoard.Left(15) == 422 && kBoard.Top(15) == 422 && kBoard.CellAt(422, 422) == 15);
static_assert(kPattern.Left(5) == 624 && kPattern.Top(5) == 102 && kPattern.CellAt(624, 102) == 5);
