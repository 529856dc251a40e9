// The real game under faults, each case with a game of its own: quits through each box, windows
// destroyed by another client, a frozen X server.
#include <algorithm>

#include "e2e_support.h"
#include "solver/solver.h"

namespace e2e {
namespace {

int BlankOf(const std::array<int, 16>& board) {
    const auto found = std::find(board.begin(), board.end(), kBlank);
    return std::count(board.begin(), board.end(), kBlank) == 1 ? static_cast<int>(found - board.begin()) : -1;
}

std::pair<int, int> Centre(int cell) { return {BoardCell(cell).cx(), BoardCell(cell).cy()}; }

// Plays the game on screen to its end with the solver's presses; true once the completion box is up.
::testing::AssertionResult PlayToTheCompletionBox(Harness& h) {
    const Image start = h.Capture();
    const auto board = h.Board(start);
    const auto pattern = h.Pattern(start);
    const int blank = BlankOf(board);
    if (blank < 0) return ::testing::AssertionFailure() << "no blank on the board";
    solver::Board state{board, blank};
    state.colour[blank] = pattern[15];  // the hidden tile is the pattern's last
    auto presses = solver::SolvePresses(state, pattern);
    if (!presses || presses->empty()) return ::testing::AssertionFailure() << "the screen shows no solvable game";
    // The game ends at the first match on the solver's path.
    for (std::size_t i = 0; i < presses->size(); ++i) {
        solver::ApplyPress(state, (*presses)[i]);
        if (solver::Matches(state, pattern)) {
            presses->resize(i + 1);
            break;
        }
    }
    std::vector<std::pair<int, int>> points;
    for (int cell : *presses) points.push_back(Centre(cell));
    h.Click(points);
    if (!Eventually([&] { return h.OtherWindows("Tavra").size() == 1; }, 60))
        return ::testing::AssertionFailure() << "no completion box";
    return ::testing::AssertionSuccess();
}

// Brings up the Error box with an opener that fails; true once it shows.
::testing::AssertionResult OpenTheErrorBox(Harness& h) {
    h.InstallOpener(1);
    h.Click(kHelpButton);
    if (!Eventually([&] { return h.Count(h.Capture(), kHelpPanel, kPanelBlue) > kHelpPanel.w * kHelpPanel.h / 2; }))
        return ::testing::AssertionFailure() << "the help panel did not open";
    h.Click({{kHelpLink.x + 40, kHelpLink.cy()}});
    if (!Eventually([&] { return h.Windows("Error").size() == 1; })) return ::testing::AssertionFailure() << "no Error box";
    return ::testing::AssertionSuccess();
}

enum class Box { None, Completion, Error };

::testing::AssertionResult Open(Harness& h, Box box) {
    switch (box) {
        case Box::Completion: return PlayToTheCompletionBox(h);
        case Box::Error: return OpenTheErrorBox(h);
        case Box::None: break;
    }
    return ::testing::AssertionSuccess();
}

// The game ended by itself with status 0 and left no process of its own behind.
void ExpectEndedWithStatusZero(Harness& h) {
    const pid_t pid = h.gamePid;
    const auto status = AwaitExit(pid, 15);
    ASSERT_TRUE(status) << "still running";
    h.gamePid = 0;
    EXPECT_EQ(*status, 0) << ReadFile(h.stderrFile);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

struct QuitCase {
    const char* name;
    Box box;
    int signal;
};

class QuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitTest, AQuitSignalEndsTheGameWithStatusZeroWhateverBoxIsOpen) {
    Harness h(GameOptions{.onlyOpenerOnPath = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    ASSERT_TRUE(Open(h, GetParam().box));
    kill(h.gamePid, GetParam().signal);
    ExpectEndedWithStatusZero(h);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QuitTest,
    ::testing::Values(QuitCase{"TermWithNoBox", Box::None, SIGTERM},
                      QuitCase{"TermWithTheCompletionBox", Box::Completion, SIGTERM},
                      QuitCase{"TermWithTheErrorBox", Box::Error, SIGTERM},
                      QuitCase{"InterruptWithTheErrorBox", Box::Error, SIGINT}),
    [](const ::testing::TestParamInfo<QuitCase>& p) { return std::string(p.param.name); });

struct DestroyCase {
    const char* name;
    Box box;
    bool destroyTheBox;  // else the main window
};

class DestroyedWindowTest : public ::testing::TestWithParam<DestroyCase> {};

// Another client may destroy any window (xdotool windowclose does XDestroyWindow): without its
// main window the game ends well; a box that is gone counts as closed.
TEST_P(DestroyedWindowTest, TheGameEndsOrTheBoxCloses) {
    const DestroyCase& c = GetParam();
    Harness h(GameOptions{.onlyOpenerOnPath = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    ASSERT_TRUE(Open(h, c.box));
    const std::vector<Window> boxes = c.box == Box::Error ? h.Windows("Error") : h.OtherWindows("Tavra");
    const std::string target = c.destroyTheBox ? boxes.at(0).id : h.main.id;
    h.Tool({"xdotool", "windowclose", target});
    if (!c.destroyTheBox) {
        ExpectEndedWithStatusZero(h);
        return;
    }
    ASSERT_TRUE(Eventually([&] { return h.Windows("Error").empty() && h.OtherWindows("Tavra").empty(); }));
    ASSERT_TRUE(h.Running());
    EXPECT_TRUE(h.MainWindowShown());
    // The main window takes input again: Close ends the game.
    h.Click(kClose);
    ExpectEndedWithStatusZero(h);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DestroyedWindowTest,
    ::testing::Values(DestroyCase{"MainWindow", Box::None, false},
                      DestroyCase{"MainWindowBelowTheErrorBox", Box::Error, false},
                      DestroyCase{"TheErrorBox", Box::Error, true},
                      DestroyCase{"TheCompletionBox", Box::Completion, true}),
    [](const ::testing::TestParamInfo<DestroyCase>& p) { return std::string(p.param.name); });

// A server that accepts the connection and never answers holds SDL in its connect; a quit
// signal must still end the game.
TEST(FrozenServer, AQuitSignalEndsTheGameStillConnecting) {
    const std::string game = Setting("TAVRA_GAME");
    ASSERT_FALSE(game.empty()) << "TAVRA_GAME is set by CTest";
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    test_support::Xvfb server(1024, 768);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    kill(server.pid(), SIGSTOP);

    TempDir dir;
    Env env = WithVariable(CurrentEnv(), "DISPLAY", server.display());
    env = WithVariable(env, "SDL_VIDEODRIVER", "x11");
    pid_t pid = Spawn({game}, env, "/dev/null", (dir.path() / "stderr.txt").string());
    ASSERT_NE(pid, 0);
    // Long enough to be inside the connect, which never returns while the server is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(pid, SIGTERM);
    const auto status = AwaitExit(pid, 10);
    if (!status) End(pid);
    kill(server.pid(), SIGCONT);
    ASSERT_TRUE(status) << "SIGTERM was ignored";
    EXPECT_EQ(*status, 0) << ReadFile(dir.path() / "stderr.txt");
}

}  // namespace
}  // namespace e2e
