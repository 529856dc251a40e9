// The board and pattern: creating the tiles, the colour table, the match test, painting, Close.
#include "blocker/blocker.h"

using namespace ui;

void TForm1::FormCreate(TObject*) {
    DoubleBuffered = true;
    Randomize();
    MoveCount = 0;
    AwaitFirstMove = false;
    LastTile = 15;

    const auto makeTiles = [this](std::array<TImage*, 16>& tiles, int left, int top, int size) {
        int c = 0, r = 0;
        for (int i = 0; i <= LastTile; ++i) {
            auto* tile = Create<TImage>(this);
            tiles[static_cast<std::size_t>(i)] = tile;
            tile->SetParent(this);
            tile->Visible = true;
            tile->Left = left + size * c;
            tile->Top = top + size * r;
            tile->Width = size;
            tile->Height = size;
            tile->Proportional = true;
            tile->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                Image1MouseDown(s, b, sh, x, y);
            };
            if (++c > 3) {
                c = 0;
                ++r;
            }
        }
    };
    makeTiles(BoardTiles, 2, 2, 140);
    makeTiles(PatternTiles, 584, 62, 40);

    Swatches = {redBlk, blublk, grnBlk, yellblk, purpBlk, cyanBlk};

    NewGameBtnClick(this);
}

bool TForm1::IsSolved() {
    int count = 0;
    for (int i = 0; i <= LastTile; ++i) {
        const TImage* pattern = PatternTiles[static_cast<std::size_t>(i)];
        const int p = PatternCell(pattern);
        for (int k = 0; k <= LastTile; ++k) {
            const TImage* board = BoardTiles[static_cast<std::size_t>(k)];
            if (BoardCell(board) == p && board->Tag == pattern->Tag) ++count;
        }
    }
    return count > 15;
}

void TForm1::FormPaint(TObject*) {
    if (const media::Image* background = Image1->Picture.Graphic())
        Canvas->StretchDraw({0, 0, 761, 562}, *background);
}

void TForm1::SpeedButton1Click(TObject*) { Close(); }
