// TForm1: the main window of Tavra, its designed controls, the puzzle state and every handler.
#pragma once

#include <array>
#include <string>

#include "blocker/geometry.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/sysutils.h"
#include "ui/timer.h"

// The web address that the help panel's link opens: the project's home page where the build
// names one, else the help page shipped with the game.
std::string SiteAddress();
// What the link's caption names after "Visit ": the home page's host, or the help page.
std::string SiteName();

class TForm1 : public ui::TForm {
public:
    explicit TForm1(ui::TComponent* owner);

    // Designed controls, in creation order, with what each one is on screen.
    ui::TImage* redBlk;              // hidden: the red swatch, colour 0
    ui::TImage* yellblk;             // hidden: the yellow swatch, colour 3
    ui::TImage* grnBlk;              // hidden: the green swatch, colour 2
    ui::TImage* blublk;              // hidden: the blue swatch, colour 1
    ui::TImage* purpBlk;             // hidden: the purple swatch, colour 4
    ui::TImage* cyanBlk;             // hidden: the cyan swatch, colour 5
    ui::TImage* Image1;              // hidden: holds the background that FormPaint stretches
    ui::TSpeedButton* NewGameBtn;    // "New Game", enabled only between games
    ui::TLabel* Label2;              // the title "TAVRA" at the top of the side panel
    ui::TLabel* Label8;              // the credit line under the title
    ui::TBevel* Bevel1;              // the raised frame around the pattern
    ui::TSpeedButton* SpeedButton1;  // "Close", bottom right
    ui::TBevel* Bevel2;              // the separator between the board and the side panel
    ui::TLabel* Label3;              // the caption "Moves" over the move counter
    ui::TLabel* Label4;              // the caption "Time" over the clock
    ui::TSpeedButton* SpeedButton2;  // "?", which opens the help panel
    ui::TLabel* Label9;              // the sound caption "SFX     On" / "SFX     Off"
    ui::TPanel* DisplayTime;         // the clock, nn:ss in lime
    ui::TPanel* Panel2;              // the move counter, in lime
    ui::TPanel* Panel1;              // the help panel, hidden until "?"
    ui::TLabel* Label5;              // on the help panel: the heading "TAVRA HELP"
    ui::TLabel* Label6;              // on the help panel: the help text
    ui::TSpeedButton* SpeedButton3;  // on the help panel: "OK"
    ui::TLabel* Label7;              // on the help panel: the web link "Visit ..."
    ui::TCheckBox* SFX;              // the sound switch, in the gap of Label9's caption
    ui::TTimer* Timer1;              // the one-second clock tick, running from the first move

    // The puzzle state. There is no board array: a tile's Left/Top is its cell, its Tag its
    // colour.
    int LastTile = 0;             // the last tile index; that board tile is the blank in play
    int MoveCount = 0;            // what Panel2 shows
    ui::TDateTime StartTime = 0;  // when the first move of this game was made
    ui::TDateTime Elapsed = 0;    // what DisplayTime shows, as a date-time
    bool GameActive = false;      // a game is in play: tiles move, New Game is disabled
    bool AwaitFirstMove = false;  // the clock starts at the next move
    std::array<ui::TImage*, 6> Swatches{};       // the hidden swatches by colour number
    std::array<ui::TImage*, 16> BoardTiles{};    // the 140-pixel tiles of the board
    std::array<ui::TImage*, 16> PatternTiles{};  // the 40-pixel tiles of the target pattern

    // Handlers.
    void FormCreate(ui::TObject* Sender);
    void FormPaint(ui::TObject* Sender);
    void FormKeyDown(ui::TObject* Sender, int& Key, ui::TShiftState Shift);
    void Image1MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                         int Y);
    void NewGameBtnClick(ui::TObject* Sender);
    void Timer1Timer(ui::TObject* Sender);
    void SpeedButton1Click(ui::TObject* Sender);
    void SpeedButton2Click(ui::TObject* Sender);
    void SpeedButton3Click(ui::TObject* Sender);
    void Panel1MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                         int Y);
    void Label7MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                         int Y);
    void SFXClick(ui::TObject* Sender);

    // The game's own operations.
    void RandomiseColours();
    void ShuffleTiles();
    bool IsSolved();
    void PlaySfx(const std::string& Name);

    // Cells from pixel positions (geometry.h says why the two formulas differ).
    static int BoardCell(const ui::TImage* tile) { return kBoard.CellAt(tile->Left, tile->Top); }
    static int PatternCell(const ui::TImage* tile) {
        return kPattern.CellAt(tile->Left, tile->Top);
    }

private:
    void CreateDesignedControls();
};

// The help text shown in the help panel.
extern const char* const HelpText;
