// Completing a game: the message with time and moves, and the idle window it leaves.
#include <cstdint>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

using test_support::GameTest;
using test_support::kPairsInOrder;

// A minute in days, the unit SetDateTime and LocalDateTime work in.
constexpr double kMinute = 1.0 / 1440;

struct FinishCase {
    const char* name;
    int ticks;         // whole seconds let pass after the first move
    std::uint64_t ms;  // then this much more time, with no tick falling due
    // Each round trip adds two moves and the final press one more: 43 trips give 2 × 43 + 1 = 87
    // moves.
    int roundTrips;    // cell 10 down into the blank and back up, before the last move
    double clockJump;  // days the wall clock jumps just before the last move
    const char* message;
};

class FinishTest : public GameTest, public ::testing::WithParamInterface<FinishCase> {};

// kOneMoveFromDone leaves the board one press of cell 15 from complete. The round trips only add
// moves and time.
TEST_P(FinishTest, TheMessageShowsTheLastTickAndTheMoves) {
    const FinishCase& c = GetParam();
    StartGame(test_support::kOneMoveFromDone, kPairsInOrder);
    ASSERT_EQ(BlankCell(), 14);
    for (int trip = 0; trip < c.roundTrips; ++trip) {
        PressCell(10);
        if (trip == 0) {
            // Time passes only in the first trip, after its first press has started the clock. For
            // example, 7 ticks then 900 ms leave the display at 00:07.
            for (int s = 0; s < c.ticks; ++s) Wait(1000);
            Wait(c.ms);
        }
        PressCell(14);
    }
    ASSERT_TRUE(form->GameActive);
    ASSERT_EQ(form->MoveCount, 2 * c.roundTrips);
    // The jump comes after the last tick and just before the finishing press.
    // LastTickCountsNotTheWallClock adds ten minutes here and still expects 00:07.
    if (c.clockJump != 0) platform.SetDateTime(platform.LocalDateTime() + c.clockJump);
    PressCell(15);

    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].caption, "Tavra");
    EXPECT_EQ(platform.dialogs[0].text, c.message);
    EXPECT_FALSE(platform.dialogs[0].errorIcon);
    // An OpenDialog() of 0 means no box is open any more after the one that was recorded.
    EXPECT_EQ(platform.OpenDialog(), 0) << "the box was dismissed";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FinishTest,
    ::testing::Values(FinishCase{"TwoMinutesFiveSeconds87Moves", 125, 0, 43, 0,
                                 "Tavra completed in 02:05 mins and 87 moves. Well Done!"},
                      FinishCase{"InsideTheFirstSecond", 0, 999, 1, 0,
                                 "Tavra completed in 00:00 mins and 3 moves. Well Done!"},
                      FinishCase{"LastTickCountsNotTheWallClock", 7, 900, 1, 10 * kMinute,
                                 "Tavra completed in 00:07 mins and 3 moves. Well Done!"}),
    [](const ::testing::TestParamInfo<FinishCase>& p) { return std::string(p.param.name); });

struct MatchingCase {
    const char* name;
    int x, y;
    int moves;                        // MoveCount afterwards
    std::vector<std::string> sounds;  // played by the press
    bool completes;
};

class MatchingStartTest : public GameTest, public ::testing::WithParamInterface<MatchingCase> {};

// With kPairsInOrder the blank (colour 1) is in cell 14; cell 15 holds a tile of its colour,
// cell 10 one of colour 5.
TEST_P(MatchingStartTest, AnAlreadyMatchingBoardIsTestedAfterThePressMovesOrNot) {
    const MatchingCase& c = GetParam();
    // The board already matches at the start, so the test shows whether a press that moves nothing
    // still completes the game.
    StartGame(test_support::kMatchingFromStart, kPairsInOrder);
    ASSERT_TRUE(form->IsSolved());
    ASSERT_TRUE(form->GameActive);
    // A pattern tile or a far tile completes the game with no move. The blank's own cell does
    // nothing. The same-colour neighbour moves and the board still matches. The other-colour
    // neighbour moves, breaks the match and only knocks.
    Press(c.x, c.y);
    EXPECT_EQ(form->MoveCount, c.moves);
    EXPECT_EQ(form->GameActive, !c.completes);
    EXPECT_EQ(SoundNames(), c.sounds);
    if (c.completes) {
        ASSERT_EQ(platform.dialogs.size(), 1u);
        EXPECT_EQ(platform.dialogs[0].text, "Tavra completed in 00:00 mins and " +
                                                std::to_string(c.moves) + " moves. Well Done!");
    } else {
        EXPECT_TRUE(platform.dialogs.empty());
    }
}

const std::vector<std::string> kKnock{"MOVE"}, kEnding{"MOVE", "DONE"};

INSTANTIATE_TEST_SUITE_P(
    Presses, MatchingStartTest,
    ::testing::Values(MatchingCase{"PatternTile", kPattern.Left(10) + 20, kPattern.Top(10) + 20, 0,
                                   kEnding, true},
                      MatchingCase{"TileFarFromTheBlank", 72, 72, 0, kEnding, true},
                      MatchingCase{
                          "BlanksCell", kBoard.Left(14) + 70, kBoard.Top(14) + 70, 0, {}, false},
                      MatchingCase{"NeighbourOfTheBlanksColour", kBoard.Left(15) + 70,
                                   kBoard.Top(15) + 70, 1, kEnding, true},
                      MatchingCase{"NeighbourOfAnotherColour", kBoard.Left(10) + 70,
                                   kBoard.Top(10) + 70, 1, kKnock, false}),
    [](const ::testing::TestParamInfo<MatchingCase>& p) { return std::string(p.param.name); });

TEST_F(GameTest, DrawsOfOneColourMatchEveryArrangementSoTheFirstPressCompletes) {
    // Colours{} gives one colour everywhere, so every arrangement matches. Cell 4 is next to the
    // blank in cell 5.
    StartGame(test_support::Colours{}, test_support::BlankInto(5));
    ASSERT_TRUE(form->IsSolved());
    PressCell(4);
    EXPECT_EQ(BlankCell(), 4) << "the press moved its tile first";
    EXPECT_EQ(form->MoveCount, 1);
    EXPECT_FALSE(form->GameActive);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text, "Tavra completed in 00:00 mins and 1 moves. Well Done!");
}

TEST_F(GameTest, AfterMoreThanAnHourTheMessageShowsMinutesAndSecondsWithinTheHour) {
    StartGame(test_support::kOneMoveFromDone, kPairsInOrder);
    PressCell(10);
    // The wall clock jumps 62 minutes, then one tick passes: 62:01 elapsed shows as 02:01, because
    // only the minutes within the hour are shown.
    platform.SetDateTime(platform.LocalDateTime() + 62 * kMinute);
    Wait(1000);
    ASSERT_EQ(form->DisplayTime->Caption, "02:01");
    PressCell(14);
    PressCell(15);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text, "Tavra completed in 02:01 mins and 3 moves. Well Done!");
}

// The chime starts and the clock stops before the box opens: inside the box's own loop the
// chime is already playing and time passing there no longer shows.
TEST_F(GameTest, TheChimeStartsAndTheClockStopsBeforeTheMessageOpens) {
    StartGame(test_support::kOneMoveFromDone, kPairsInOrder);
    PressCell(10);
    Wait(2000);
    PressCell(14);
    ASSERT_EQ(form->DisplayTime->Caption, "00:02");

    // The box now stays open until the script presses OK. The calls below therefore run inside the
    // box's own message loop.
    platform.autoDismissDialogs = false;
    platform.PushMouseDown(Main(), kBoard.Left(15) + 70, kBoard.Top(15) + 70);
    platform.PushMouseUp(Main(), kBoard.Left(15) + 70, kBoard.Top(15) + 70);
    bool boxOpen = false, clockRunning = true;
    std::vector<std::string> heard;
    std::string shownLater;
    platform.PushCall([&] {
        boxOpen = platform.OpenDialog() != 0;
        heard = SoundNames();
        clockRunning = form->Timer1->Enabled;
    });
    // Five seconds pass while the box is open. The unchanged 00:02 read afterwards shows that the
    // timer no longer ticks.
    platform.PushAdvance(5000);
    platform.PushCall([&] { shownLater = form->DisplayTime->Caption; });
    platform.PushPressDialogOk();
    app->ProcessMessages();

    EXPECT_TRUE(boxOpen);
    EXPECT_EQ(heard, (std::vector<std::string>{"MOVE", "MOVE", "MOVE", "DONE"}));
    EXPECT_FALSE(clockRunning);
    EXPECT_EQ(shownLater, "00:02");
    ASSERT_EQ(platform.dialogs.size(), 1u);
    // The last sound started no later than the box opened.
    EXPECT_LE(platform.sounds.back().atMs, platform.dialogs[0].openedAtMs);
    EXPECT_EQ(platform.OpenDialog(), 0);
}

class AfterCompletionTest : public GameTest {
protected:
    // Exact cream pixels (the enabled caption's colour) inside the New Game button.
    int CreamInNewGame() const {
        // Counts exact RGB(255, 251, 240) pixels in the button's bounds on the form. Zero means a
        // greyed caption.
        int cream = 0;
        const ui::TRect r = form->NewGameBtn->FormBounds();
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) cream += Pixel(x, y) == ui::RGB(255, 251, 240);
        return cream;
    }
};

TEST_F(AfterCompletionTest, TheBoardShowsEveryTileAndTakesNoMorePresses) {
    StartGame(test_support::kOneMoveFromDone, kPairsInOrder);
    EXPECT_EQ(CreamInNewGame(), 0) << "New Game is greyed during a game";
    PressCell(10);
    Wait(1000);
    PressCell(14);
    PressCell(15);

    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"MOVE", "MOVE", "MOVE", "DONE"}));
    EXPECT_FALSE(form->GameActive);
    EXPECT_FALSE(form->Timer1->Enabled);
    EXPECT_TRUE(form->NewGameBtn->Enabled);
    for (const ui::TImage* tile : form->BoardTiles) EXPECT_TRUE(tile->Visible);
    EXPECT_GT(CreamInNewGame(), 10) << "New Game shows enabled";
    // The last move left the blank in cell 15, which now shows tile 15 rather than the background.
    const ui::TImage* last = form->BoardTiles[15];
    ASSERT_EQ(TForm1::BoardCell(last), 15);
    // The tile's Tag selects its swatch, the picture the tile shows.
    const media::Image* swatch =
        form->Swatches[static_cast<std::size_t>(last->Tag)]->Picture.Graphic();
    const media::Image* background = form->Image1->Picture.Graphic();
    // Point (492, 492) lies inside cell 15. It is compared with the swatch's centre, with the top
    // byte masked off.
    EXPECT_EQ(Pixel(492, 492), swatch->At(75, 75) & 0xFFFFFF);
    // 492 × 150 / client size finds the same spot in the background picture's 150-pixel grid, so
    // the cell no longer shows the background.
    EXPECT_NE(Pixel(492, 492),
              background->At(492 * 150 / kClientWidth, 492 * 150 / kClientHeight) & 0xFFFFFF);

    platform.sounds.clear();
    // Records every tile's cell so the presses below can be shown to move nothing.
    const std::vector<int> cells = [this] {
        std::vector<int> v;
        for (const ui::TImage* t : form->BoardTiles) v.push_back(TForm1::BoardCell(t));
        return v;
    }();
    // Board presses, a pattern press, arrow keys and three seconds of waiting after completion.
    // None may change the cells, the sounds, the dialogs, the moves or the clock.
    PressCell(11);
    PressCell(14);
    Press(kPattern.Left(0) + 20, kPattern.Top(0) + 20);
    Key(ui::VK_LEFT);
    Key(ui::VK_DOWN);
    Wait(3000);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(TForm1::BoardCell(form->BoardTiles[i]), cells[i]);
    EXPECT_TRUE(platform.sounds.empty());
    EXPECT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(form->MoveCount, 3);
    EXPECT_EQ(form->Panel2->Caption, "3");
    // The last move came one second after the first, and the clock stopped there.
    EXPECT_EQ(form->DisplayTime->Caption, "00:01");
}

}  // namespace
