// Starting a game: colours for every board/pattern pair, the shuffle, and the reset displays.
#include "blocker/blocker.h"

using namespace ui;

void TForm1::NewGameBtnClick(TObject*) {
    RandomiseColours();
    ShuffleTiles();
    GameActive = true;
    MoveCount = 0;
    AwaitFirstMove = true;
    Timer1->Enabled = false;
    Elapsed = 0;
    DisplayTime->Caption = FormatNnSs(0);
    Panel2->Caption = "0";
    NewGameBtn->Enabled = false;
}

void TForm1::RandomiseColours() {
    for (int i = 0; i <= LastTile; ++i) {
        const int c = Random(6);
        TImage* board = BoardTiles[i];
        TImage* pattern = PatternTiles[i];
        board->Picture.Assign(Swatches[c]->Picture);
        board->Tag = c;
        pattern->Picture.Assign(Swatches[c]->Picture);
        pattern->Tag = c;
    }
}

// Eight passes pair off all sixteen tiles at random and swap each pair; the pass that finds
// every tile used still swaps its first draw, which may name the same tile twice.
void TForm1::ShuffleTiles() {
    Randomize();
    std::array<int, 16> used{};
    used.fill(-1);
    bool allUsed = false;
    do {
        allUsed = true;
        int a = 0, b = 0;
        while (true) {
            a = Random(16);
            b = Random(16);
            for (int i = 0; i <= LastTile; ++i)
                if (used[i] == -1) allUsed = false;
            if ((a != b && used[a] == -1 && used[b] == -1) || allUsed) break;
        }
        TImage* ta = BoardTiles[a];
        TImage* tb = BoardTiles[b];
        const int left = ta->Left, top = ta->Top;
        ta->Left = tb->Left;
        ta->Top = tb->Top;
        tb->Left = left;
        tb->Top = top;
        used[a] = a;
        used[b] = b;
    } while (!allUsed);
    BoardTiles[LastTile]->Visible = false;
}
