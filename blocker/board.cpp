// The board and pattern: creating the tiles, the colour table, the match test, painting, Close.
#include "blocker/blocker.h"

using namespace ui;

void TForm1::FormCreate(TObject*) {
    DoubleBuffered = true;
    Randomize();
    MoveCount = 0;
    AwaitFirstMove = false;
    // With LastTile at 15 every 0..LastTile loop covers all sixteen tiles, and BoardTiles[15] is
    // the tile ShuffleTiles hides as the blank.
    LastTile = 15;

    // Tile i starts at cell i of `grid`; pattern tiles route presses to the move handler too, so
    // pressing them still sounds and runs the solved test.
    const auto makeTiles = [this](std::array<TImage*, 16>& tiles, const TileGrid& grid) {
        for (int i = 0; i <= LastTile; ++i) {
            auto* tile = Create<TImage>(this);
            tiles[i] = tile;
            tile->SetParent(this);
            tile->Visible = true;
            tile->Left = grid.Left(i);
            tile->Top = grid.Top(i);
            tile->Width = grid.tile;
            tile->Height = grid.tile;
            tile->Proportional = true;
            tile->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                Image1MouseDown(s, b, sh, x, y);
            };
        }
    };
    makeTiles(BoardTiles, kBoard);
    makeTiles(PatternTiles, kPattern);

    // The order puts each swatch at its colour number: red 0, blue 1, green 2, yellow 3, purple 4,
    // cyan 5.
    Swatches = {redBlk, blublk, grnBlk, yellblk, purpBlk, cyanBlk};

    // This must follow the tile and swatch setup, as a new game colours and shuffles them.
    NewGameBtnClick(this);
}

// Each cell holds one board tile and one pattern tile, so each pattern tile matches at most once
// and the count exceeds 15 only when all sixteen cells agree, the hidden blank included by its
// Tag.
bool TForm1::IsSolved() {
    int count = 0;
    for (int i = 0; i <= LastTile; ++i) {
        const TImage* pattern = PatternTiles[i];
        const int p = PatternCell(pattern);
        for (int k = 0; k <= LastTile; ++k) {
            const TImage* board = BoardTiles[k];
            if (BoardCell(board) == p && board->Tag == pattern->Tag) ++count;
        }
    }
    return count > 15;
}

void TForm1::FormPaint(TObject*) {
    // With no background picture loaded nothing is painted.
    if (const media::Image* background = Image1->Picture.Graphic())
        Canvas->StretchDraw({0, 0, kClientWidth, kClientHeight}, *background);
}

void TForm1::SpeedButton1Click(TObject*) { Close(); }
