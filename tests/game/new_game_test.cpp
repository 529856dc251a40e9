// Starting a game: colours from the random draws, the pairing shuffle, and the reset displays.
#include <array>
#include <string>

#include "support/game_fixture.h"

namespace {

using test_support::CellLeft;
using test_support::CellTop;
using test_support::Colours;
using test_support::Draws;
using test_support::GameTest;

using NewGameTest = GameTest;

// Sixteen colour draws, one per tile in order, each an index from 0 to 5 into the six swatches;
// tile 0 draws 5 and so takes cyanBlk's picture.
constexpr Colours kSomeColours{5, 0, 3, 3, 1, 4, 2, 0, 5, 1, 2, 4, 0, 3, 1, 5};

// The cell of every tile after exchanging the cells of each pair, starting from `cells`.
std::array<int, 16> AfterSwaps(std::array<int, 16> cells, const Draws& swaps) {
    // Pairs apply in order, so a later pair moves what earlier ones left; a pair such as (9, 9)
    // leaves the array unchanged.
    for (const auto& [a, b] : swaps)
        std::swap(cells[static_cast<std::size_t>(a)], cells[static_cast<std::size_t>(b)]);
    return cells;
}

// Tile i in cell i for every i: the board before any exchange.
std::array<int, 16> Home() {
    std::array<int, 16> cells{};
    for (int i = 0; i < 16; ++i) cells[static_cast<std::size_t>(i)] = i;
    return cells;
}

struct ShuffleCase {
    const char* name;
    std::pair<int, int> ninth;  // the ninth pass's first draw
    Draws swaps;                // the pairs that take effect, in order
};

// Eight pairing passes; a draw naming one tile twice or a used tile is drawn again.
const Draws kPairing{{3, 3}, {3, 7}, {7, 0},  {0, 15},  {15, 1},  {1, 2},
                     {4, 5}, {6, 8}, {9, 10}, {11, 12}, {12, 14}, {14, 13}};
// What kPairing leaves once rejected draws are dropped: (3, 3) names one tile twice, (7, 0) and
// (15, 1) reuse tiles 7 and 15, and (12, 14) reuses 12; the eight pairs left cover all sixteen
// tiles once.
const Draws kPaired{{3, 7}, {0, 15}, {1, 2}, {4, 5}, {6, 8}, {9, 10}, {11, 12}, {14, 13}};

// Takes the draws by value, so kPairing and kPaired stay the same for every case.
Draws With(Draws d, std::pair<int, int> last) {
    d.push_back(last);
    return d;
}

class ShuffleTest : public GameTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleTest, PairsOffEveryTileThenTakesTheNinthDrawWhateverItIs) {
    const ShuffleCase& c = GetParam();
    // Twelve pairing draws, then the ninth; the empty-queue check below fails if the shuffle reads
    // fewer than all thirteen.
    StartGame(kSomeColours, With(kPairing, c.ninth));
    EXPECT_TRUE(draws.empty()) << draws.size() << " draws left over";
    EXPECT_EQ(seeds, 2) << "Randomize at creation and again in the shuffle";
    // For BlankBackHome, tile 15 goes to cell 0 on (0, 15) and back to cell 15 on (15, 0), so the
    // blank ends where it began.
    const std::array<int, 16> expected = AfterSwaps(Home(), c.swaps);
    for (int i = 0; i < 16; ++i) {
        const ui::TImage* tile = form->BoardTiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(TForm1::BoardCell(tile), expected[static_cast<std::size_t>(i)]) << "tile " << i;
        // Only tile 15, the blank, is hidden, wherever the exchanges leave it.
        EXPECT_EQ(tile->Visible, i != 15) << "tile " << i;
    }
}

// The ninth draw is applied as drawn in each case, even when a pairing pass would reject it; (9,
// 9) is a swap with no effect.
INSTANTIATE_TEST_SUITE_P(
    NinthPass, ShuffleTest,
    ::testing::Values(ShuffleCase{"OneTileTwice", {9, 9}, kPaired},
                      ShuffleCase{"TwoUsedTiles", {2, 6}, With(kPaired, {2, 6})},
                      ShuffleCase{"BlankBackHome", {15, 0}, With(kPaired, {15, 0})}),
    [](const ::testing::TestParamInfo<ShuffleCase>& p) { return std::string(p.param.name); });

TEST_F(NewGameTest, EachDrawColoursOneBoardTileAndItsPatternTileAlike) {
    StartGame(kSomeColours, test_support::BlankInto(6));
    const std::array<ui::TImage*, 6> swatches{form->redBlk,  form->blublk,  form->grnBlk,
                                              form->yellblk, form->purpBlk, form->cyanBlk};
    EXPECT_EQ(form->Swatches, swatches);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const int c = kSomeColours[static_cast<std::size_t>(i)];
        // The colour index picks a swatch by its position, so tile 2's index 3 gives yellblk.
        const ui::TImage* swatch = swatches[static_cast<std::size_t>(c)];
        for (const ui::TImage* tile : {form->BoardTiles[static_cast<std::size_t>(i)],
                                       form->PatternTiles[static_cast<std::size_t>(i)]}) {
            EXPECT_EQ(tile->Tag, c);
            EXPECT_TRUE(tile->Picture.SameAs(swatch->Picture));
        }
    }
}

TEST_F(NewGameTest, StartUpLeavesAScrambledBoardWaitingForTheFirstMove) {
    StartGame(kSomeColours, test_support::BlankInto(6));
    EXPECT_TRUE(form->GameActive);
    EXPECT_TRUE(form->AwaitFirstMove);
    EXPECT_EQ(form->MoveCount, 0);
    EXPECT_EQ(form->Panel2->Caption, "0");
    EXPECT_EQ(form->DisplayTime->Caption, "00:00");
    EXPECT_FALSE(form->Timer1->Enabled);
    EXPECT_FALSE(form->NewGameBtn->Enabled);
    EXPECT_FALSE(form->IsSolved());
    // BlankInto(6) gives pairing draws that leave tile 15, the blank, in cell 6.
    EXPECT_EQ(BlankCell(), 6);
    for (const ui::TImage* mark : form->PatternTiles) EXPECT_TRUE(mark->Visible);

    // The clock stays still until a tile moves.
    Wait(5000);
    EXPECT_EQ(form->DisplayTime->Caption, "00:00");
    EXPECT_TRUE(platform.sounds.empty());

    // A disabled New Game ignores a click: no draws, nothing moves.
    std::array<int, 16> cells{};
    // Records each tile's cell before the click, so the comparison below shows that the disabled
    // button moved nothing.
    for (int i = 0; i < 16; ++i)
        cells[static_cast<std::size_t>(i)] =
            TForm1::BoardCell(form->BoardTiles[static_cast<std::size_t>(i)]);
    ClickOn(form->NewGameBtn);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TForm1::BoardCell(form->BoardTiles[static_cast<std::size_t>(i)]),
                  cells[static_cast<std::size_t>(i)]);
    // Guards the comparison above: if every tile were at home, unchanged cells would say nothing
    // about whether a shuffle ran.
    EXPECT_NE(cells, Home());
}

TEST_F(NewGameTest, NewGameShufflesTheFinishedBoardAndResetsTheDisplays) {
    // A start that the three presses below finish.
    StartGame(test_support::kOneMoveFromDone, test_support::kPairsInOrder);
    PressCell(10);
    Wait(1000);
    Wait(1000);
    PressCell(14);
    PressCell(15);  // completes; the message box is dismissed
    ASSERT_FALSE(form->GameActive);
    ASSERT_EQ(form->MoveCount, 3);
    // Both one-second waits fall after the first press, which starts the clock, so it shows two
    // seconds.
    ASSERT_EQ(form->DisplayTime->Caption, "00:02");
    ASSERT_TRUE(form->NewGameBtn->Enabled);
    std::array<int, 16> finished{};
    for (int i = 0; i < 16; ++i)
        finished[static_cast<std::size_t>(i)] =
            TForm1::BoardCell(form->BoardTiles[static_cast<std::size_t>(i)]);

    // The next game's draws join the queue only now, so the finished game has used its own and the
    // click takes exactly these.
    const Draws swaps = test_support::BlankInto(9);
    const std::deque<int> next = test_support::GameDraws(kSomeColours, swaps);
    draws.insert(draws.end(), next.begin(), next.end());
    const int seedsBefore = seeds;
    ClickOn(form->NewGameBtn);

    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(seeds, seedsBefore + 1) << "only the shuffle seeds again";
    // The new exchanges start from where the finished game left the tiles, not from Home.
    const std::array<int, 16> expected = AfterSwaps(finished, swaps);
    for (int i = 0; i < 16; ++i) {
        const ui::TImage* tile = form->BoardTiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(TForm1::BoardCell(tile), expected[static_cast<std::size_t>(i)]) << "tile " << i;
        // Each tile's colour comes from the fresh draws and replaces the finished game's colour.
        EXPECT_EQ(tile->Tag, kSomeColours[static_cast<std::size_t>(i)]);
        EXPECT_EQ(tile->Visible, i != 15) << "tile " << i;
    }
    EXPECT_TRUE(form->GameActive);
    EXPECT_TRUE(form->AwaitFirstMove);
    EXPECT_EQ(form->MoveCount, 0);
    // Elapsed is cleared along with its caption, so the next game's clock counts from zero.
    EXPECT_EQ(form->Elapsed, 0.0);
    EXPECT_EQ(form->Panel2->Caption, "0");
    EXPECT_EQ(form->DisplayTime->Caption, "00:00");
    EXPECT_FALSE(form->Timer1->Enabled);
    EXPECT_FALSE(form->NewGameBtn->Enabled);
}

}  // namespace
