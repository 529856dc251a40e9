// Where the main window puts its tiles and controls, how tile places map to cells, and when a board
// counts as solved.
#include <string>
#include <utility>

#include "support/game_fixture.h"

namespace {

using namespace designed;
using test_support::CellLeft;
using test_support::CellTop;
using test_support::GameTest;
using test_support::kMixed;

using LayoutTest = GameTest;

TEST_F(LayoutTest, TilesAreCreatedInRowsOfFourOnTheBoardAndInThePatternFrame) {
    const test_support::Draws shuffle = test_support::BlankInto(5);
    StartGame(kMixed, shuffle);
    // The shuffle swapped each tile once with a partner: a tile now sits where its partner was
    // made.
    int partner[16];
    for (std::size_t i = 0; i + 1 < shuffle.size(); ++i) {
        partner[shuffle[i].first] = shuffle[i].second;
        partner[shuffle[i].second] = shuffle[i].first;
    }
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const ui::TImage* b = form->BoardTiles[static_cast<std::size_t>(i)];
        const ui::TImage* p = form->PatternTiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(b->Left, 2 + 140 * (partner[i] % 4));
        EXPECT_EQ(b->Top, 2 + 140 * (partner[i] / 4));
        EXPECT_EQ(b->Width, 140);
        EXPECT_EQ(b->Height, 140);
        EXPECT_EQ(p->Left, 584 + 40 * (i % 4));
        EXPECT_EQ(p->Top, 62 + 40 * (i / 4));
        EXPECT_EQ(p->Width, 40);
        EXPECT_EQ(p->Height, 40);
        EXPECT_EQ(b->Parent(), form);
        EXPECT_EQ(p->Parent(), form);
    }
}

struct DesignedPlace {
    const char* name;
    const ui::TControl* (*control)(const TForm1&);
    Place place;      // in the form's client area
    bool sizedToFit;  // a self-sizing label: only its middle is sure to be its own
};

#define CONTROL(member) #member, [](const TForm1& f) -> const ui::TControl* { return f.member; }

// The topmost control a press at (x, y) of the form's client area reaches, through panels.
const ui::TControl* ReachedAt(const ui::TWinControl& form, int x, int y) {
    const ui::TControl* hit = form.ControlAt(x, y);
    while (hit && hit->IsWindowed()) {
        const auto* parent = static_cast<const ui::TWinControl*>(hit);
        const ui::TControl* inner = parent->ControlAt(x - hit->Left, y - hit->Top);
        if (!inner) break;
        x -= hit->Left;
        y -= hit->Top;
        hit = inner;
    }
    return hit;
}

// What the player's presses land on at the places the layout names, which the end-to-end tests
// press by name: the middle and both far corners of each control, the help panel's with it open.
class DesignedPlacesTest : public GameTest, public ::testing::WithParamInterface<DesignedPlace> {};

TEST_P(DesignedPlacesTest, APressAtTheDesignedPlaceReachesTheControl) {
    const DesignedPlace& d = GetParam();
    Start();
    form->NewGameBtn->Enabled = true;  // disabled during a game, and so passed over by presses
    const ui::TControl* control = d.control(*form);
    if (control->Parent() == form->Panel1) {
        ClickOn(form->SpeedButton2);
        ASSERT_TRUE(form->Panel1->Visible);
    }
    const Place& p = d.place;
    EXPECT_EQ(ReachedAt(*form, p.CentreX(), p.CentreY()), control) << "the middle";
    if (d.sizedToFit) return;
    EXPECT_EQ(ReachedAt(*form, p.left, p.top), control) << "the top left corner";
    EXPECT_EQ(ReachedAt(*form, p.left + p.width - 1, p.top + p.height - 1), control)
        << "the bottom right corner";
    EXPECT_NE(ReachedAt(*form, p.left + p.width, p.top + p.height), control) << "beyond it";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, DesignedPlacesTest,
    ::testing::Values(DesignedPlace{CONTROL(NewGameBtn), kNewGameButton, false},
                      DesignedPlace{CONTROL(SpeedButton2), kHelpButton, false},
                      DesignedPlace{CONTROL(SpeedButton1), kCloseButton, false},
                      DesignedPlace{CONTROL(SFX), kSfxBox, false},
                      DesignedPlace{CONTROL(Panel2), kMovesCounter, false},
                      DesignedPlace{CONTROL(DisplayTime), kTimeCounter, false},
                      DesignedPlace{CONTROL(SpeedButton3), kHelpOk.On(kHelpPanel), false},
                      DesignedPlace{CONTROL(Label7), kHelpLink.On(kHelpPanel), true},
                      DesignedPlace{CONTROL(Label6), kHelpText.On(kHelpPanel), false}),
    [](const ::testing::TestParamInfo<DesignedPlace>& p) { return std::string(p.param.name); });

// The window as the platform was asked for it, and the designed texts. Colours, bevels and the
// timer show in what the player sees and when the clock ticks (paint and clock tests).
TEST_F(LayoutTest, TheWindowAndItsCaptionsAreAsDesigned) {
    Start();
    const auto* window = platform.FindWindow(Main());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->request.title, "Tavra");
    EXPECT_EQ(window->request.width, kClientWidth);
    EXPECT_EQ(window->request.height, kClientHeight);
    EXPECT_EQ(window->request.role, platform::WindowRole::Main);

    EXPECT_EQ(form->NewGameBtn->Caption, "New Game");
    EXPECT_EQ(form->SpeedButton1->Caption, "Close");
    EXPECT_EQ(form->SpeedButton2->Caption, "?");
    EXPECT_EQ(form->Label2->Caption, "TAVRA");
    EXPECT_FALSE(form->Label8->Caption.get().empty());
    EXPECT_EQ(form->Label3->Caption, "Moves");
    EXPECT_EQ(form->Label4->Caption, "Time");
    EXPECT_EQ(form->Label9->Caption, "SFX     On");
    EXPECT_TRUE(form->SFX->Checked);
}

TEST_F(LayoutTest, CellFormulasNumberEveryTilePlaceFromTopLeftByRows) {
    StartGame(kMixed, test_support::BlankInto(5));
    ui::TImage* tile = form->BoardTiles[0];
    ui::TImage* mark = form->PatternTiles[0];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE("column " + std::to_string(col) + ", row " + std::to_string(row));
            tile->Left = 2 + 140 * col;
            tile->Top = 2 + 140 * row;
            mark->Left = 584 + 40 * col;
            mark->Top = 62 + 40 * row;
            EXPECT_EQ(TForm1::BoardCell(tile), col + 4 * row);
            EXPECT_EQ(TForm1::PatternCell(mark), col + 4 * row);
        }
}

// The board is laid out by hand here: every tile at home with its pattern's colour, then changed.
class SolvedTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartGame(kMixed, test_support::BlankInto(5));
        for (int i = 0; i < 16; ++i) {
            ui::TImage* tile = form->BoardTiles[static_cast<std::size_t>(i)];
            tile->Left = CellLeft(i);
            tile->Top = CellTop(i);
            tile->Tag = form->PatternTiles[static_cast<std::size_t>(i)]->Tag;
        }
    }
    void Exchange(int a, int b) {
        ui::TImage* ta = form->BoardTiles[static_cast<std::size_t>(a)];
        ui::TImage* tb = form->BoardTiles[static_cast<std::size_t>(b)];
        const int left = ta->Left, top = ta->Top;
        ta->Left = tb->Left;
        ta->Top = tb->Top;
        tb->Left = left;
        tb->Top = top;
    }
};

TEST_F(SolvedTest, EveryCellMatchingIsSolved) { EXPECT_TRUE(form->IsSolved()); }

TEST_F(SolvedTest, OnlyTheBlanksCellWrongIsNotSolved) {
    form->BoardTiles[15]->Tag = (form->PatternTiles[15]->Tag + 1) % 6;
    EXPECT_FALSE(form->IsSolved());
}

TEST_F(SolvedTest, SameColouredTilesInEachOthersHomeIsSolved) {
    // kMixed gives tiles 0 and 6 the same colour, tiles 0 and 1 different ones.
    ASSERT_EQ(form->BoardTiles[0]->Tag, form->BoardTiles[6]->Tag);
    Exchange(0, 6);
    EXPECT_TRUE(form->IsSolved());
    Exchange(0, 6);
    Exchange(0, 1);
    EXPECT_FALSE(form->IsSolved());
}

}  // namespace
