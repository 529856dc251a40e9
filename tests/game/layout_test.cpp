// Where the main window puts its tiles and controls, how tile places map to cells, and when a board
// counts as solved.
#include <string>
#include <utility>

#include "support/game_fixture.h"

namespace {

using testing_support::CellLeft;
using testing_support::CellTop;
using testing_support::GameTest;
using testing_support::kMixed;

using LayoutTest = GameTest;

TEST_F(LayoutTest, TilesAreCreatedInRowsOfFourOnTheBoardAndInThePatternFrame) {
    const testing_support::Draws shuffle = testing_support::BlankInto(5);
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

struct Place {
    const char* name;
    const ui::TControl* (*control)(const TForm1&);
    int left, top, width, height;  // width and height -1: sized to the text
    bool visible;
};

#define CONTROL(member) #member, [](const TForm1& f) -> const ui::TControl* { return f.member; }

TEST_F(LayoutTest, DesignedControlsSitWhereTheyWereDesigned) {
    Start();
    const Place places[] = {
        {CONTROL(redBlk), 100, 308, 37, 37, false},
        {CONTROL(yellblk), 60, 368, 29, 25, false},
        {CONTROL(grnBlk), 100, 356, 37, 33, false},
        {CONTROL(blublk), 152, 312, 29, 29, false},
        {CONTROL(purpBlk), 56, 316, 33, 21, false},
        {CONTROL(cyanBlk), 104, 424, 33, 29, false},
        {CONTROL(Image1), 156, 216, 105, 105, false},
        {CONTROL(NewGameBtn), 582, 244, 165, 41, true},
        {CONTROL(Label2), 616, 4, -1, -1, true},
        {CONTROL(Label8), 592, 40, -1, -1, true},
        {CONTROL(Bevel1), 582, 60, 165, 165, true},
        {CONTROL(SpeedButton1), 632, 508, 117, 41, true},
        {CONTROL(Bevel2), 562, 0, 9, 573, true},
        {CONTROL(Label3), 584, 416, 65, 23, true},
        {CONTROL(Label4), 680, 416, 65, 23, true},
        {CONTROL(SpeedButton2), 582, 508, 49, 41, true},
        {CONTROL(Label9), 612, 380, -1, -1, true},
        {CONTROL(DisplayTime), 680, 444, 65, 29, true},
        {CONTROL(Panel2), 582, 444, 65, 29, true},
        {CONTROL(Panel1), 136, 140, 505, 321, false},
        {CONTROL(SFX), 656, 384, 12, 12, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const ui::TControl* c = p.control(*form);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Left, p.left);
        EXPECT_EQ(c->Top, p.top);
        if (p.width >= 0) {
            EXPECT_EQ(c->Width, p.width);
            EXPECT_EQ(c->Height, p.height);
        }
        EXPECT_EQ(c->Visible, p.visible);
        EXPECT_EQ(c->Parent(), form);
    }
}

// The window as the platform was asked for it, and the designed texts. Colours, bevels and the
// timer show in what the player sees and when the clock ticks (paint and clock tests).
TEST_F(LayoutTest, TheWindowAndItsCaptionsAreAsDesigned) {
    Start();
    const auto* window = platform.FindWindow(Main());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->request.title, "Tavra");
    EXPECT_EQ(window->request.width, 761);
    EXPECT_EQ(window->request.height, 562);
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
    StartGame(kMixed, testing_support::BlankInto(5));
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
        StartGame(kMixed, testing_support::BlankInto(5));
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
