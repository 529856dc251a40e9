// Presses and arrow keys: sliding a tile into the blank, counting, and completing the game.
#include <climits>
#include <cstdlib>

#include "blocker/blocker.h"

using namespace ui;

// Every press during a game knocks, before the adjacency test: a press that moves nothing still
// sounds, on a pattern tile too. The solved test follows every press, moving or not, so a board
// that matches from the start is completed by the first press of any tile.
void TForm1::Image1MouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (!GameActive) return;
    auto* pressed = dynamic_cast<TControl*>(Sender);
    if (pressed == nullptr) return;
    for (int i = 0; i <= LastTile; ++i) {
        TImage* blank = BoardTiles[i];
        if (blank->Visible) continue;

        PlaySfx("MOVE");
        const int left = blank->Left, top = blank->Top, step = kBoard.tile;
        const bool movable = (std::abs(left - pressed->Left) == step && top == pressed->Top) ||
                             (left == pressed->Left && std::abs(top - pressed->Top) == step);
        if (movable) {
            blank->Left = pressed->Left;
            blank->Top = pressed->Top;
            pressed->Left = left;
            pressed->Top = top;
            // The count stops at its largest value rather than wrapping to a negative one.
            if (MoveCount < INT_MAX) ++MoveCount;
            Panel2->Caption = IntToStr(MoveCount);
            if (AwaitFirstMove) {
                StartTime = Now();
                Timer1->Enabled = true;
                AwaitFirstMove = false;
            }
        }
        if (IsSolved()) {
            PlaySfx("DONE");
            Timer1->Enabled = false;
            for (int k = 0; k <= LastTile; ++k) BoardTiles[k]->Visible = true;
            ShowMessage("Tavra completed in " + FormatNnSs(Elapsed) + " mins and " +
                        IntToStr(MoveCount) + " moves. Well Done!");
            GameActive = false;
            NewGameBtn->Enabled = true;
        }
    }
}

// An arrow moves the tile on the far side of the blank in the arrow's direction. The blank's
// place is read once, so after a move the blank itself is found where the test looks and is
// pressed too: a second move sound and a second solved test, but nothing more moves.
void TForm1::FormKeyDown(TObject*, int& Key, TShiftState Shift) {
    const TImage* blank = BoardTiles[LastTile];
    const int left = blank->Left, top = blank->Top, step = kBoard.tile;
    for (int j = 0; j <= LastTile; ++j) {
        TImage* tile = BoardTiles[j];
        const auto press = [&] {
            Image1MouseDown(tile, TMouseButton::Left, Shift, tile->Left, tile->Top);
        };
        if (tile->Top == top && tile->Left == left - step && Key == VK_RIGHT) press();
        if (tile->Top == top && tile->Left == left + step && Key == VK_LEFT) press();
        if (tile->Top == top - step && tile->Left == left && Key == VK_DOWN) press();
        if (tile->Top == top + step && tile->Left == left && Key == VK_UP) press();
    }
}
