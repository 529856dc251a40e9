// TForm1: the main window of Tavra, its designed controls, the puzzle state and every handler.
#pragma once

#include <array>
#include <string>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/sysutils.h"
#include "ui/timer.h"

// The web site that the help panel links to, and the name it shows.
inline constexpr const char* SiteAddress = "https://tavra.example.org/";
inline constexpr const char* SiteName = "tavra.example.org";

class TForm1 : public ui::TForm {
public:
    explicit TForm1(ui::TComponent* owner);

    // Designed controls, in creation order.
    ui::TImage* redBlk;
    ui::TImage* yellblk;
    ui::TImage* grnBlk;
    ui::TImage* blublk;
    ui::TImage* purpBlk;
    ui::TImage* cyanBlk;
    ui::TImage* Image1;
    ui::TSpeedButton* NewGameBtn;
    ui::TLabel* Label2;
    ui::TLabel* Label8;
    ui::TBevel* Bevel1;
    ui::TSpeedButton* SpeedButton1;
    ui::TBevel* Bevel2;
    ui::TLabel* Label3;
    ui::TLabel* Label4;
    ui::TSpeedButton* SpeedButton2;
    ui::TLabel* Label9;
    ui::TPanel* DisplayTime;
    ui::TPanel* Panel2;
    ui::TPanel* Panel1;
    ui::TLabel* Label5;
    ui::TLabel* Label6;
    ui::TSpeedButton* SpeedButton3;
    ui::TLabel* Label7;
    ui::TCheckBox* SFX;
    ui::TTimer* Timer1;

    // The puzzle state.
    int LastTile = 0;
    int MoveCount = 0;
    ui::TDateTime StartTime = 0;
    ui::TDateTime Elapsed = 0;
    bool GameActive = false;
    bool AwaitFirstMove = false;
    std::array<ui::TImage*, 6> Swatches{};
    std::array<ui::TImage*, 16> BoardTiles{};
    std::array<ui::TImage*, 16> PatternTiles{};

    // Handlers.
    void FormCreate(ui::TObject* Sender);
    void FormPaint(ui::TObject* Sender);
    void FormKeyDown(ui::TObject* Sender, int& Key, ui::TShiftState Shift);
    void Image1MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift,
                         int X, int Y);
    void NewGameBtnClick(ui::TObject* Sender);
    void Timer1Timer(ui::TObject* Sender);
    void SpeedButton1Click(ui::TObject* Sender);
    void SpeedButton2Click(ui::TObject* Sender);
    void SpeedButton3Click(ui::TObject* Sender);
    void Panel1MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift,
                         int X, int Y);
    void Label7MouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift,
                         int X, int Y);
    void SFXClick(ui::TObject* Sender);

    // The game's own operations.
    void RandomiseColours();
    void ShuffleTiles();
    bool IsSolved();
    void PlaySfx(const std::string& Name);

    // Cells from pixel positions.
    static int BoardCell(const ui::TImage* tile) { return tile->Left / 140 + 4 * (tile->Top / 140); }
    static int PatternCell(const ui::TImage* tile) {
        return (tile->Left - 582) / 40 + 4 * ((tile->Top - 60) / 40);
    }

private:
    void CreateDesignedControls();
};

// The help text shown in the help panel.
extern const char* const HelpText;
