// The real game in its own Xvfb, driven from outside: window, board, moves, sounds, a whole game,
// Close.
#include <algorithm>
#include <map>

#include "e2e_support.h"

namespace e2e {
namespace {

constexpr Rect kBoardArea{kBoard.Left(0), kBoard.Top(0), 4 * kBoard.tile, 4 * kBoard.tile};
constexpr Rect kPatternArea{kPattern.Left(0), kPattern.Top(0), 4 * kPattern.tile,
                            4 * kPattern.tile};

// Colour counts of the board without its blank and of the pattern without its last cell.
void ExpectSameTiles(const std::array<int, 16>& board, const std::array<int, 16>& pattern) {
    std::map<int, int> onBoard, inPattern;
    for (int c = 0; c < 16; ++c) {
        if (board[c] != kBlank) ++onBoard[board[c]];
        if (c != 15) ++inPattern[pattern[c]];
    }
    EXPECT_EQ(onBoard, inPattern);
}

class Play : public SharedGame<GameOptions{}> {
protected:
    // The tile from `tile` now shows in `blank`, `tile` shows the sky, nothing else changed.
    void ExpectOnlySwapped(const Image& before, const Image& after, int tile, int blank) {
        e2e::ExpectOnlySwapped(h(), before, after, tile, blank);
        EXPECT_TRUE(h().Pixels(after, kPatternArea) == h().Pixels(before, kPatternArea))
            << "the pattern changed";
    }

    // Moves some tile next to the blank by a press; returns the screen before and after.
    std::pair<Image, Image> PressANeighbour() {
        const Image before = h().Capture();
        const int blank = BlankOf(h().Board(before));
        if (blank < 0) return {before, before};
        h().Click({CellCentre(Neighbours(blank).front())});
        return {before, AfterChange(h(), before)};
    }

    static double MoveSeconds() {
        return WaveSeconds(fs::path(Setting("TAVRA_E2E_ASSETS")) / "MOVE.wav");
    }
    static double DoneSeconds() {
        return WaveSeconds(fs::path(Setting("TAVRA_E2E_ASSETS")) / "DONE.wav");
    }
};

TEST_F(Play, MainWindowIsTitledSizedAndCentred) {
    const std::vector<Window> titled = h().Windows("Tavra");
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(h().Tool({"xdotool", "getwindowname", titled[0].id}).out, "Tavra\n");
    EXPECT_EQ(titled[0].width, kClientWidth);
    EXPECT_EQ(titled[0].height, kClientHeight);
    const std::string root = h().Tool({"xwininfo", "-root"}).out;
    EXPECT_EQ(titled[0].x, (Field(root, "Width:") - kClientWidth) / 2);
    EXPECT_EQ(titled[0].y, (Field(root, "Height:") - kClientHeight) / 2);
}

TEST_F(Play, EveryCellShowsASwatchAndTheBoardHoldsThePatternsTiles) {
    const Image screen = h().Capture();
    const auto board = h().Board(screen);
    const auto pattern = h().Pattern(screen);
    EXPECT_GE(BlankOf(board), 0) << "not exactly one blank";
    for (int c = 0; c < 16; ++c) {
        EXPECT_NE(board[c], kUnknown) << "board cell " << c;
        EXPECT_GE(pattern[c], 0) << "pattern cell " << c;
    }
    ExpectSameTiles(board, pattern);
}

TEST_F(Play, APressMovesATileNextToTheBlankAndNothingElse) {
    const Image before = h().Capture();
    const int blank = BlankOf(h().Board(before));
    ASSERT_GE(blank, 0);
    const std::vector<int> near = Neighbours(blank);
    int far = 0;
    while (far == blank || std::count(near.begin(), near.end(), far)) ++far;
    // The press on a far tile comes first, so a move it made would show with the second's.
    h().Click({CellCentre(far), CellCentre(near.front())});
    const Image after = AfterChange(h(), before);
    ExpectOnlySwapped(before, after, near.front(), blank);
    EXPECT_TRUE(h().Pixels(after, kMovesPanel) != h().Pixels(before, kMovesPanel))
        << "the move counter did not change";
    EXPECT_TRUE(Eventually([&] {
        return h().Pixels(h().Capture(), kTimePanel) != h().Pixels(before, kTimePanel);
    })) << "the clock did not start";
}

TEST_F(Play, AnArrowMovesTheTileBeyondTheBlankTowardsIt) {
    struct Arrow {
        const char* key;
        int dc, dr;  // where the moving tile sits, seen from the blank
    };
    for (const Arrow arrow :
         {Arrow{"Right", -1, 0}, Arrow{"Left", 1, 0}, Arrow{"Down", 0, -1}, Arrow{"Up", 0, 1}}) {
        SCOPED_TRACE(arrow.key);
        Image before = h().Capture();
        int blank = BlankOf(h().Board(before));
        ASSERT_GE(blank, 0);
        const int col = blank % 4 + arrow.dc, row = blank / 4 + arrow.dr;
        if (col < 0 || col > 3 || row < 0 || row > 3) {
            // At the edge the arrow has no tile to move; a press then takes the blank away from it.
            h().Key(h().main.id, arrow.key);
            const int away = blank - arrow.dc - 4 * arrow.dr;
            h().Click({CellCentre(away)});
            const Image moved = AfterChange(h(), before);
            ExpectOnlySwapped(before, moved, away, blank);
            before = moved;
            blank = away;
        }
        const int tile = blank + arrow.dc + 4 * arrow.dr;
        h().Key(h().main.id, arrow.key);
        ExpectOnlySwapped(before, AfterChange(h(), before), tile, blank);
    }
}

TEST_F(Play, NewGameIsGreyAndDoesNothingDuringPlay) {
    const Image before = h().Capture();
    EXPECT_EQ(h().Count(before, kNewGame, kCream), 0) << "New Game is not greyed";
    const int blank = BlankOf(h().Board(before));
    ASSERT_GE(blank, 0);
    const int tile = Neighbours(blank).front();
    h().Click({{kNewGame.cx(), kNewGame.cy()}, CellCentre(tile)});
    const Image after = AfterChange(h(), before);
    ExpectOnlySwapped(before, after, tile, blank);
    EXPECT_EQ(h().Count(after, kNewGame, kCream), 0);
}

TEST_F(Play, AMoveIsHeard) {
    PressANeighbour();  // opens the audio device if no earlier case did
    const auto quiet = h().audio.QuietSize();
    ASSERT_TRUE(quiet) << "no audio file, or it never falls silent";
    const auto [before, after] = PressANeighbour();
    ASSERT_FALSE(h().Pixels(after, kBoardArea) == h().Pixels(before, kBoardArea)) << "no move";
    ASSERT_TRUE(Eventually([&] { return AudioFile::Sounding(h().audio.Data(), *quiet) > 0; }))
        << "the move was not heard";
    // Heard in full, and it is the short sound, not the completion's.
    ASSERT_TRUE(h().audio.QuietSize());
    const double span = AudioFile::SoundingSpan(h().audio.Data(), *quiet);
    EXPECT_GT(span, MoveSeconds() / 2);
    EXPECT_LT(span, MoveSeconds() * 1.5);
}

TEST_F(Play, SolvingTheBoardBringsTheCompletionBoxAndFreesNewGame) {
    const Image start = h().Capture();
    const auto pattern = h().Pattern(start);
    int last = -1;
    ASSERT_TRUE(PlayToTheLastPress(h(), start, last));
    const auto quiet = h().audio.QuietSize();
    ASSERT_TRUE(quiet);
    h().Click({CellCentre(last)});

    std::vector<Window> boxes;
    ASSERT_TRUE(Eventually([&] { return !(boxes = h().OtherWindows("Tavra")).empty(); }))
        << "no completion box";
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(h().MainWindowShown());
    // The completion sound is far longer than a move's.
    EXPECT_TRUE(Eventually([&] {
        return AudioFile::SoundingSpan(h().audio.Data(), *quiet) >
               std::max(2 * MoveSeconds(), DoneSeconds() / 2);
    })) << "no completion sound";

    ExpectReturnEndsTheCompletion(h(), boxes.front().id, pattern);
}

TEST_F(Play, NewGameAfterCompletionStartsAFreshGame) {
    // Whatever ran before: a game in play is played to its end and its box closed first.
    if (h().Count(h().Capture(), kNewGame, kCream) <= 50) {
        const Image start = h().Capture();
        int last = -1;
        ASSERT_TRUE(PlayToTheLastPress(h(), start, last));
        h().Click({CellCentre(last)});
        std::vector<Window> boxes;
        ASSERT_TRUE(Eventually([&] { return !(boxes = h().OtherWindows("Tavra")).empty(); }))
            << "no completion box";
        ExpectReturnEndsTheCompletion(h(), boxes.front().id, h().Pattern(start));
        ASSERT_FALSE(HasFailure()) << "the game did not end";
    }
    h().Click(kNewGame);
    Image now;
    ASSERT_TRUE(Eventually([&] {
        now = h().Capture();
        return h().Count(now, kNewGame, kCream) == 0;
    })) << "New Game stays enabled";
    const auto board = h().Board(now);
    EXPECT_GE(BlankOf(board), 0);
    ExpectSameTiles(board, h().Pattern(now));
    // Moves back to 0 and the clock to 00:00, as at start-up.
    EXPECT_TRUE(h().Pixels(now, kMovesPanel) == h().Pixels(h().firstFrame, kMovesPanel));
    EXPECT_TRUE(h().Pixels(now, kTimePanel) == h().Pixels(h().firstFrame, kTimePanel));
}

TEST_F(Play, WithSfxOffAMoveIsSilent) {
    PressANeighbour();  // opens the audio device if no earlier case did
    const Image before = h().Capture();
    h().Click(kSfxBox);
    ASSERT_TRUE(Eventually([&] {
        return h().Pixels(h().Capture(), kSfxLabel) != h().Pixels(before, kSfxLabel);
    })) << "the SFX box did not change";
    const auto quiet = h().audio.QuietSize();
    ASSERT_TRUE(quiet);
    const auto [unmoved, moved] = PressANeighbour();
    ASSERT_FALSE(h().Pixels(moved, kBoardArea) == h().Pixels(unmoved, kBoardArea)) << "no move";
    // Silence for longer than the move sound after the move was shown; the device may well
    // have closed meanwhile, so wall-clock time is what passes.
    std::this_thread::sleep_for(std::chrono::duration<double>(MoveSeconds() + 0.5));
    EXPECT_EQ(AudioFile::Sounding(h().audio.Data(), *quiet), 0u);
}

TEST_F(Play, CloseEndsTheGameWithStatusZero) {
    h().Click(kClose);
    const auto status = AwaitExit(h().gamePid, 30);
    ASSERT_TRUE(status) << "still running";
    h().gamePid = 0;
    EXPECT_EQ(*status, 0) << ReadFile(h().stderrFile);
}

TEST(GameWithoutDisplay, ExitsWithStatusOneAndOneLineOnStderr) {
    const std::string game = Setting("TAVRA_GAME");
    ASSERT_FALSE(game.empty()) << "TAVRA_GAME is set by CTest";
    TempDir dir;
    Env env = CurrentEnv();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        env = WithVariable(env, name, std::nullopt);
    // As in a desktop session; without it the Wayland client library adds a line of its own.
    env = WithVariable(env, "XDG_RUNTIME_DIR", dir.path().string());
    pid_t pid = Spawn({game}, env, "/dev/null", (dir.path() / "stderr.txt").string());
    ASSERT_NE(pid, 0);
    const auto status = AwaitExit(pid, 30);
    if (!status) End(pid);
    ASSERT_TRUE(status) << "it kept running";
    EXPECT_EQ(*status, 1);
    const std::string err = ReadFile(dir.path() / "stderr.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_GT(err.size(), 1u);
    EXPECT_EQ(err.back(), '\n');
}

}  // namespace
}  // namespace e2e
