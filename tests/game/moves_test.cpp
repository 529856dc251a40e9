// Moving tiles by mouse and arrow keys: which presses move, what they count and what they sound.
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using test_support::CellLeft;
using test_support::CellTop;
using test_support::GameTest;
using test_support::kMixed;

using Cells = std::array<int, 16>;

class MoveTestBase : public GameTest {
protected:
    void StartWithBlankIn(int cell) { StartGame(kMixed, test_support::BlankInto(cell)); }
    Cells TileCells() const {
        Cells cells{};
        for (std::size_t i = 0; i < 16; ++i) cells[i] = TForm1::BoardCell(form->BoardTiles[i]);
        return cells;
    }
    // The cells after the tile in `from` slides into the blank's cell.
    Cells AfterSliding(Cells cells, int from) const {
        for (int& c : cells)
            if (c == from) c = cells[15];
        cells[15] = from;
        return cells;
    }
    // Checks one move (or none) happened from `before`, with the counter and clock to match.
    void ExpectMoved(const Cells& before, int from) {
        if (from < 0) {
            EXPECT_EQ(TileCells(), before);
            EXPECT_EQ(form->MoveCount, 0);
            EXPECT_EQ(form->Panel2->Caption, "0");
            EXPECT_TRUE(form->AwaitFirstMove);
            EXPECT_FALSE(form->Timer1->Enabled);
            return;
        }
        EXPECT_EQ(TileCells(), AfterSliding(before, from));
        EXPECT_EQ(form->MoveCount, 1);
        EXPECT_EQ(form->Panel2->Caption, "1");
        EXPECT_FALSE(form->AwaitFirstMove);
        EXPECT_TRUE(form->Timer1->Enabled);
        EXPECT_DOUBLE_EQ(form->StartTime, platform.LocalDateTime());
        EXPECT_FALSE(form->BoardTiles[15]->Visible);
    }
};

struct PressCase {
    const char* name;
    int x, y;
    int from;    // the cell whose tile slides into the blank's cell 5; -1 none
    bool sound;  // a move sound is played
};

PressCase OnCell(const char* name, int cell, int from, bool sound) {
    return {name, CellLeft(cell) + 70, CellTop(cell) + 70, from, sound};
}

class PressTest : public MoveTestBase, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, OnlyATileBesideTheBlankSlidesButEveryTileSounds) {
    const PressCase& c = GetParam();
    StartWithBlankIn(5);
    const Cells before = TileCells();
    Press(c.x, c.y);
    ExpectMoved(before, c.from);
    EXPECT_EQ(SoundNames(), std::vector<std::string>(c.sound ? 1 : 0, "MOVE"));
}

INSTANTIATE_TEST_SUITE_P(
    BlankInCell5, PressTest,
    ::testing::Values(OnCell("LeftNeighbour", 4, 4, true), OnCell("RightNeighbour", 6, 6, true),
                      OnCell("NeighbourAbove", 1, 1, true), OnCell("NeighbourBelow", 9, 9, true),
                      PressCase{"NeighboursFarEdge", 2, 143, 4, true},
                      OnCell("DiagonalUpLeft", 0, -1, true),
                      OnCell("DiagonalDownRight", 10, -1, true),
                      OnCell("TwoApartInTheRow", 7, -1, true),
                      OnCell("TwoApartInTheColumn", 13, -1, true),
                      PressCase{"PatternTile", kPattern.Left(4) + 20, kPattern.Top(4), -1, true},
                      OnCell("BlanksOwnCell", 5, -1, false),
                      PressCase{"BesideTheBoard", designed::kSeparator.left + 8, 300, -1, false}),
    [](const ::testing::TestParamInfo<PressCase>& p) { return std::string(p.param.name); });

struct KeyCase {
    const char* name;
    int blank;
    int key;
    int from;  // the cell whose tile slides into the blank's; -1 none
};

class KeyTest : public MoveTestBase, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, AnArrowSlidesTheTileOnTheFarSideOfTheBlank) {
    const KeyCase& c = GetParam();
    StartWithBlankIn(c.blank);
    const Cells before = TileCells();
    Key(c.key);
    ExpectMoved(before, c.from);
    // The blank, found again where the tile was, is pressed too: a second sound, no move.
    EXPECT_EQ(SoundNames(), std::vector<std::string>(c.from >= 0 ? 2 : 0, "MOVE"));
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, KeyTest,
    ::testing::Values(KeyCase{"RightMovesTheTileOnTheLeft", 5, ui::VK_RIGHT, 4},
                      KeyCase{"LeftMovesTheTileOnTheRight", 5, ui::VK_LEFT, 6},
                      KeyCase{"DownMovesTheTileAbove", 5, ui::VK_DOWN, 1},
                      KeyCase{"UpMovesTheTileBelow", 5, ui::VK_UP, 9},
                      KeyCase{"RightWithNothingOnTheLeft", 4, ui::VK_RIGHT, -1},
                      KeyCase{"LeftWithNothingOnTheRight", 7, ui::VK_LEFT, -1},
                      KeyCase{"DownWithNothingAbove", 1, ui::VK_DOWN, -1},
                      KeyCase{"UpWithNothingBelow", 13, ui::VK_UP, -1},
                      KeyCase{"ALetter", 5, 'A', -1}, KeyCase{"Return", 5, ui::VK_RETURN, -1}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

using RepeatTest = MoveTestBase;

TEST_F(RepeatTest, AHeldArrowSlidesAWholeRowThenStops) {
    StartWithBlankIn(4);
    const ui::TImage* row[] = {TileAt(5), TileAt(6), TileAt(7)};
    for (int i = 0; i < 4; ++i) platform.PushKey(Main(), ui::VK_LEFT);
    app->ProcessMessages();
    EXPECT_EQ(TileAt(4), row[0]);
    EXPECT_EQ(TileAt(5), row[1]);
    EXPECT_EQ(TileAt(6), row[2]);
    EXPECT_EQ(BlankCell(), 7);
    EXPECT_EQ(form->MoveCount, 3);
    EXPECT_EQ(form->Panel2->Caption, "3");
    EXPECT_EQ(SoundNames(), std::vector<std::string>(6, "MOVE"));
}

struct DoubleClickCase {
    const char* name;
    int firstX, secondX;  // on row 1; the blank is in cell 5, right of cell 4
    int moves;
    const char* tileCell;  // where the tile from cell 4 ends: "4" or "5"
};

class DoubleClickTest : public MoveTestBase,
                        public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, TheSecondPressOfADoubleClickIsAPressToo) {
    const DoubleClickCase& c = GetParam();
    StartWithBlankIn(5);
    const ui::TImage* tile = TileAt(4);
    platform.PushMouseDown(Main(), c.firstX, 212);
    platform.PushMouseUp(Main(), c.firstX, 212);
    platform.PushMouseDown(Main(), c.secondX, 212, platform::MouseButton::Left,
                           platform::kDoubleClick);
    platform.PushMouseUp(Main(), c.secondX, 212);
    app->ProcessMessages();
    EXPECT_EQ(form->MoveCount, c.moves);
    EXPECT_EQ(form->Panel2->Caption, std::to_string(c.moves));
    EXPECT_EQ(std::to_string(TForm1::BoardCell(tile)), c.tileCell);
    EXPECT_EQ(SoundNames(), std::vector<std::string>(static_cast<std::size_t>(c.moves), "MOVE"));
}

INSTANTIATE_TEST_SUITE_P(Row1, DoubleClickTest,
                         // The second press goes to the tile that took the first, though the first
                         // moved it from under the pointer: the tile slides there and back.
                         ::testing::Values(DoubleClickCase{"OnOneSpot", 70, 70, 2, "4"},
                                           DoubleClickCase{"AcrossTheBorder", 141, 142, 2, "4"}),
                         [](const ::testing::TestParamInfo<DoubleClickCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace

namespace {

using MoveCountTest = MoveTestBase;

TEST_F(MoveCountTest, TheCounterStopsAtItsLargestValue) {
    StartWithBlankIn(5);
    form->MoveCount = INT_MAX - 1;
    for (int i = 0; i < 3; ++i) PressCell(i % 2 == 0 ? 4 : 5);  // the same tile there and back
    EXPECT_EQ(form->MoveCount, INT_MAX);
    EXPECT_EQ(form->Panel2->Caption.get(), "2147483647");
    EXPECT_EQ(BlankCell(), 4) << "the moves themselves go on";
}

}  // namespace
