// The real game under faults, each case with a game of its own: quits through each box, windows
// destroyed by another client, a frozen X server, and ten thousand random events.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "e2e_support.h"
#include "solver/solver.h"

namespace e2e {
namespace {

// Plays the game on screen to its end with the solver's presses; true once the completion box is
// up.
::testing::AssertionResult PlayToTheCompletionBox(Harness& h) {
    const Image start = h.Capture();
    solver::Board state;
    std::vector<int> presses;
    if (auto solved = SolveShownGame(h.Board(start), h.Pattern(start), state, presses); !solved)
        return solved;
    std::vector<std::pair<int, int>> points;
    for (int cell : presses) points.push_back(CellCentre(cell));
    h.Click(points);
    if (!Eventually([&] { return h.OtherWindows("Tavra").size() == 1; }, 60))
        return ::testing::AssertionFailure() << "no completion box";
    return ::testing::AssertionSuccess();
}

// Brings up the Error box with an opener that fails; true once it shows.
::testing::AssertionResult OpenTheErrorBox(Harness& h) {
    h.InstallOpener(1);
    h.Click(kHelpButton);
    if (!Eventually([&] {
            return h.Count(h.Capture(), kHelpPanel, kPanelBlue) > kHelpPanel.w * kHelpPanel.h / 2;
        }))
        return ::testing::AssertionFailure() << "the help panel did not open";
    h.Click({{kHelpLink.x + 40, kHelpLink.cy()}});
    if (!Eventually([&] { return h.Windows("Error").size() == 1; }))
        return ::testing::AssertionFailure() << "no Error box";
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
    const std::vector<Window> boxes =
        c.box == Box::Error ? h.Windows("Error") : h.OtherWindows("Tavra");
    const std::string target = c.destroyTheBox ? boxes.at(0).id : h.main.id;
    h.Tool({"xdotool", "windowclose", target});
    if (!c.destroyTheBox) {
        ExpectEndedWithStatusZero(h);
        return;
    }
    ASSERT_TRUE(
        Eventually([&] { return h.Windows("Error").empty() && h.OtherWindows("Tavra").empty(); }));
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

struct StoppedCase {
    const char* name;
    int signal;
};

class StoppedServerTest : public ::testing::TestWithParam<StoppedCase> {};

// An X server that stops answering in the middle of a game (SIGSTOP) must not hold a quit
// signal back: the game ends with status 0 while the server is still stopped, within the 3 s
// the player is promised.
TEST_P(StoppedServerTest, AQuitSignalEndsTheGameWhileTheServerIsStopped) {
    Harness h(GameOptions{});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    kill(h.ServerPid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto sent = std::chrono::steady_clock::now();
    kill(h.gamePid, GetParam().signal);
    const auto status = AwaitExit(h.gamePid, 10);
    const auto took = std::chrono::steady_clock::now() - sent;
    kill(h.ServerPid(), SIGCONT);
    ASSERT_TRUE(status) << "the quit signal was held back";
    EXPECT_LT(took, std::chrono::seconds(3))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms from the signal to the end";
    h.gamePid = 0;
    EXPECT_EQ(*status, 0) << ReadFile(h.stderrFile);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedServerTest,
                         ::testing::Values(StoppedCase{"Term", SIGTERM},
                                           StoppedCase{"Interrupt", SIGINT}),
                         [](const ::testing::TestParamInfo<StoppedCase>& p) {
                             return std::string(p.param.name);
                         });

// Started by `tavra |& less` and the pager quit: stderr is a pipe nobody reads. The first line
// the game writes there (here "no sound", with no sound device to be had) must not end it.
TEST(ClosedStderr, TheGameOutlivesItsFirstDiagnosticLine) {
    const std::string game = Setting("TAVRA_GAME");
    ASSERT_FALSE(game.empty()) << "TAVRA_GAME is set by CTest";
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwininfo"))
        GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    XServer x;
    ASSERT_TRUE(x.Started()) << "Xvfb did not start";
    int pipeFds[2];
    // Close-on-exec: the game gets the writing end only, as stderr, and no reader.
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    Env env = WithVariable(x.ToolEnv(), "SDL_VIDEODRIVER", "x11");
    env = WithVariable(env, "SDL_AUDIODRIVER", "no-such-driver");
    pid_t pid = Spawn({game}, env, "/dev/null", "/dev/fd/" + std::to_string(pipeFds[1]));
    close(pipeFds[0]);
    close(pipeFds[1]);
    ASSERT_NE(pid, 0);
    std::vector<Window> windows;
    const bool shown = Eventually([&] {
        windows = x.Windows("Tavra");
        return !windows.empty();
    });
    if (!shown) End(pid);
    ASSERT_TRUE(shown) << "no window";
    // Every press on the board sounds.
    for (int cell : {0, 5, 10, 15}) x.Click(windows[0].id, {CellCentre(cell)});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(GameRunning(pid, windows[0].id, "/dev/null"))
        << "; it ended at its first line to a closed pipe";
    kill(pid, SIGTERM);
    const auto status = AwaitExit(pid, 10);
    if (!status) End(pid);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// A launcher that leaves SIGCHLD ignored would have the kernel reap the opener and drop its
// status: the game resets it, and the opener's failure still shows the Error box.
TEST(IgnoredChildSignal, TheOpenersFailureStillShowsTheErrorBox) {
    Harness h(GameOptions{.onlyOpenerOnPath = true, .childSignalIgnored = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    EXPECT_TRUE(OpenTheErrorBox(h));
}

// On a bare X server (no window manager, as in kiosks) nobody hands the keyboard back when a box
// closes: the main window takes it back itself, and the arrow keys move tiles again.
TEST(BareServer, TheArrowKeysWorkAfterTheBoxesClose) {
    Harness h(GameOptions{.onlyOpenerOnPath = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    ASSERT_TRUE(Open(h, Box::Error));
    h.Key(h.Windows("Error").at(0).id, "Return");
    ASSERT_TRUE(Eventually([&] { return h.Windows("Error").empty(); }));
    h.Click(kHelpOk);
    int blank = -1;
    ASSERT_TRUE(Eventually([&] {
        const Image screen = h.Capture();
        blank = BlankOf(h.Board(screen));
        return h.Count(screen, kHelpPanel, kPanelBlue) == 0 && blank >= 0;
    })) << "the help panel stayed, or the board cannot be read";
    EXPECT_EQ(h.Tool({"xdotool", "getwindowfocus"}).out,
              std::to_string(std::stol(h.main.id, nullptr, 0)) + "\n")
        << "the main window does not hold the keyboard";
    // Left brings the tile right of the blank into it, Right the one on its left.
    const bool leftMoves = blank % 4 != 3;
    h.Tool({"xdotool", "key", leftMoves ? "Left" : "Right"});
    const int expected = blank + (leftMoves ? 1 : -1);
    EXPECT_TRUE(Eventually([&] { return BlankOf(h.Board(h.Capture())) == expected; }))
        << "the arrow key moved nothing";
}

// With no window manager a press gives the window the keyboard, but while a box is up the box
// keeps it: after a press on the main window below, Return, Escape and Space still answer the box.
TEST(BareServer, APressOnTheMainWindowLeavesTheKeyboardWithTheBox) {
    Harness h(GameOptions{.onlyOpenerOnPath = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    ASSERT_TRUE(Open(h, Box::Error));
    for (const char* key : {"Return", "Escape", "space"}) {
        SCOPED_TRACE(key);
        if (h.Windows("Error").empty()) {
            h.Click({{kHelpLink.x + 40, kHelpLink.cy()}});  // the opener fails again
            ASSERT_TRUE(Eventually([&] { return h.Windows("Error").size() == 1; }));
        }
        const std::string box = h.Windows("Error").at(0).id;
        ASSERT_TRUE(Eventually([&] {
            return h.Tool({"xdotool", "getwindowfocus"}).out ==
                   std::to_string(std::stol(box, nullptr, 0)) + "\n";
        })) << "the box never had the keyboard";
        // The top-left tile lies outside the box, which is centred over the main window.
        h.Click(BoardCell(0));
        // A press handed on moves the keyboard within a blink; give it the time to.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        h.Tool({"xdotool", "key", key});
        EXPECT_TRUE(Eventually([&] { return h.Windows("Error").empty(); }, 5))
            << "the box lost the keyboard to the main window";
    }
    ASSERT_TRUE(h.Running());
}

// Another program switches Num Lock (numlockx, as desktops do at login) while the game has the
// keyboard: the keypad's keys follow it at once, digits that move nothing with it on, arrows with
// it off.
TEST(NumLock, SwitchedByAnotherProgramWhileTheGameHasTheKeyboard) {
    if (!OnPath("numlockx")) GTEST_SKIP() << "numlockx is not installed";
    Harness h(GameOptions{});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    const std::string mainId = std::to_string(std::stol(h.main.id, nullptr, 0)) + "\n";
    ASSERT_TRUE(Eventually([&] {
        return h.Tool({"xdotool", "getwindowfocus"}).out == mainId;
    })) << "the main window never had the keyboard";
    int blank = -1;
    ASSERT_TRUE(Eventually([&] { return (blank = BlankOf(h.Board(h.Capture()))) >= 0; }));
    // Left brings the tile right of the blank into it, Right the one on its left.
    const bool leftMoves = blank % 4 != 3;
    const std::string key = leftMoves ? "KP_Left" : "KP_Right";
    const int moved = blank + (leftMoves ? 1 : -1);

    ASSERT_EQ(h.Tool({"numlockx", "on"}).status, 0);
    // The same keypad key as KP_4: a digit now.
    h.Tool({"xdotool", "key", key});
    // A move shows within a blink; give it the time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(BlankOf(h.Board(h.Capture())), blank) << "a keypad digit moved a tile";

    ASSERT_EQ(h.Tool({"numlockx", "off"}).status, 0);
    h.Tool({"xdotool", "key", key});
    EXPECT_TRUE(Eventually([&] { return BlankOf(h.Board(h.Capture())) == moved; }))
        << "the keypad arrow moved nothing with Num Lock off";
    ASSERT_TRUE(h.Running());
}

// On a 30-bit screen SDL replaces the main window's X window the first time the game draws; the
// old window's destruction is not the player's doing, and the game plays on until told to quit.
TEST(DeepColourScreen, TheGamePlaysAMoveAndEndsWithStatusZeroOnAQuitSignal) {
    Harness h(GameOptions{.depth = 30});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    int blank = -1;
    ASSERT_TRUE(Eventually([&] { return (blank = BlankOf(h.Board(h.Capture()))) >= 0; }))
        << "the board cannot be read";
    // The tile beside the blank, in the same row, moves into it.
    const int pressed = blank % 4 == 3 ? blank - 1 : blank + 1;
    h.Click(BoardCell(pressed));
    EXPECT_TRUE(Eventually([&] { return BlankOf(h.Board(h.Capture())) == pressed; }))
        << "the press moved nothing";
    ASSERT_TRUE(h.Running());
    // The window shown is still the one the game made and set up: movable, minimisable and
    // closable, never maximised.
    const std::vector<Window> shown = h.Windows("Tavra");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, h.main.id);
    EXPECT_NE(h.Tool({"xprop", "-id", shown[0].id, "_MOTIF_WM_HINTS"}).out.find("0x3, 0x2c, 0x1"),
              std::string::npos);
    kill(h.gamePid, SIGTERM);
    ExpectEndedWithStatusZero(h);
}

// A number from the game's /proc status ("VmRSS:", "Threads:"), or -1.
long Status(pid_t pid, const std::string& field) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return -1;
}

// Context switches of all the game's threads so far: each is a wake-up.
long WakeUps(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long n = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::istringstream status(ReadFile(tasks + "/" + entry->d_name + "/status"));
            for (std::string line; std::getline(status, line);)
                if (line.find("ctxt_switches:") != std::string::npos)
                    n += std::atol(line.c_str() + line.find(':') + 1);
        }
        closedir(dir);
    }
    return n;
}

// Wake-ups of all the game's threads in `seconds` of idling; retried for a while, since the
// sound device closes a few seconds after the last sound ends. The last count taken.
long IdleWakeUps(pid_t pid, int seconds = 2) {
    long quiet = -1;
    Eventually(
        [&] {
            const long before = WakeUps(pid);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            quiet = WakeUps(pid) - before;
            return quiet == 0;
        },
        20);
    return quiet;
}

enum class Answer { Click, Key, SyntheticKey };

struct QuietCase {
    const char* name;
    Box box;
    Answer answer;
    bool windowManager = false;
};

class QuietAfterTheBoxTest : public ::testing::TestWithParam<QuietCase> {};

// However a box is answered, the game sleeps afterwards. `xdotool key --window` presses the key
// for real where the box holds the focus, and sends the release only if the box is still there:
// a box that closed on the press would leave the server holding the key and repeating it into
// whatever takes the keyboard next, the window manager handing it over at once. Both boxes are
// the same message box, so each answer is tried on the Error box, which comes without a game;
// the completion box, after a whole game and the sound device's last moments, is answered the
// hardest way.
TEST_P(QuietAfterTheBoxTest, TheGameSleepsOnceTheBoxIsAnswered) {
    const QuietCase& c = GetParam();
    Harness h(GameOptions{.onlyOpenerOnPath = true, .windowManager = c.windowManager});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    ASSERT_TRUE(Open(h, c.box));
    const auto boxes = [&] {
        return c.box == Box::Error ? h.Windows("Error") : h.OtherWindows("Tavra");
    };
    const Window box = boxes().at(0);
    switch (c.answer) {
        case Answer::Click:
            // OK sits at the bottom of the box, in the middle.
            h.Tool({"xdotool", "mousemove", "--window", box.id, std::to_string(box.width / 2),
                    std::to_string(box.height - 20), "click", "1"});
            break;
        case Answer::Key: h.Key(box.id, "Return"); break;
        case Answer::SyntheticKey: h.Tool({"xdotool", "key", "--window", box.id, "Return"}); break;
    }
    ASSERT_TRUE(Eventually([&] { return boxes().empty(); }));
    if (c.box == Box::Error) h.Click(kHelpOk);
    EXPECT_EQ(IdleWakeUps(h.gamePid), 0) << "wake-ups in two idle seconds";
    ASSERT_TRUE(h.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuietAfterTheBoxTest,
    ::testing::Values(QuietCase{"ErrorByClick", Box::Error, Answer::Click},
                      QuietCase{"ErrorByKey", Box::Error, Answer::Key},
                      QuietCase{"ErrorBySyntheticKey", Box::Error, Answer::SyntheticKey},
                      QuietCase{"CompletionBySyntheticKey", Box::Completion, Answer::SyntheticKey},
                      QuietCase{"ErrorBySyntheticKeyUnderAWindowManager", Box::Error,
                                Answer::SyntheticKey, true}),
    [](const ::testing::TestParamInfo<QuietCase>& p) { return std::string(p.param.name); });

// Ten thousand random presses and keys on the real server, in batches; resident memory and
// threads are read after each batch, and every fourth batch, once the boxes are answered, the
// screen must show a whole board holding the pattern's tiles. (The soak checks the game's rules
// after every one of a hundred thousand events; reading the screen is what costs here.)
TEST(RandomSession, TenThousandEventsLeaveTheGameWholeAndQuiet) {
    Harness h(GameOptions{.onlyOpenerOnPath = true});
    if (h.missingTool) GTEST_SKIP() << h.problem;
    ASSERT_TRUE(h.Ready()) << h.problem;
    std::mt19937 rng(20261215);
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* keys[] = {"Left",     "Right",   "Up",    "Down",   "KP_Left", "KP_Up",
                          "KP_Right", "KP_Down", "space", "Return", "Escape",  "a"};
    const Rect targets[] = {kNewGame, kHelpButton, kHelpOk, kHelpLink, kSfxBox, kHelpPanel};

    constexpr int kEvents = 10000, kBatch = 250, kBatchesPerLook = 4;
    std::vector<long> rss, threads;
    for (int done = 0; done < kEvents; done += kBatch) {
        h.InstallOpener(roll(2));  // the link's opener succeeds or fails
        std::vector<std::string> args{"xdotool", "windowfocus", "--sync", h.main.id};
        for (int i = 0; i < kBatch; ++i) {
            if (roll(3) == 0) {
                for (const char* a :
                     {"key", "--delay", "1", keys[roll(static_cast<int>(std::size(keys)))]})
                    args.push_back(a);
                continue;
            }
            int x, y;
            if (roll(5) == 0) {
                const Rect r = targets[roll(static_cast<int>(std::size(targets)))];
                x = r.x + roll(r.w);
                y = r.y + roll(r.h);
            } else {
                const Rect cell = BoardCell(roll(16));
                x = cell.x + roll(cell.w);
                y = cell.y + roll(cell.h);
            }
            if (x >= kClose.x && y >= kClose.y && x < kClose.x + kClose.w &&
                y < kClose.y + kClose.h)
                continue;
            const std::string button = std::to_string(roll(10) == 0 ? 3 : 1);
            // The same press and release as xdotool's click, without the 12 ms it holds the
            // button down: the server queues the events, and the game takes them as they come.
            for (const std::string& a :
                 {std::string("mousemove"), std::string("--window"), h.main.id, std::to_string(x),
                  std::to_string(y), std::string("mousedown"), button, std::string("mouseup"),
                  button})
                args.push_back(a);
        }
        h.Tool(args);
        ASSERT_TRUE(h.Running()) << "after " << done + kBatch << " events";
        rss.push_back(Status(h.gamePid, "VmRSS:"));
        threads.push_back(Status(h.gamePid, "Threads:"));
        // A box refuses the main window its input: whatever box is up is answered.
        const auto boxAnswered = [&] {
            std::vector<Window> boxes = h.Windows("Error");
            for (const Window& w : h.OtherWindows("Tavra")) boxes.push_back(w);
            if (boxes.empty()) return false;
            h.Key(boxes.front().id, "Return");
            return true;
        };
        if ((done / kBatch) % kBatchesPerLook != kBatchesPerLook - 1) {
            ASSERT_TRUE(Eventually([&] { return !boxAnswered(); }, 60))
                << "after " << done + kBatch << " events a box stays";
            continue;
        }

        // Once the game has caught up with its input: answer whatever box is up, put the help
        // panel away, and read the board.
        std::array<int, 16> board{}, pattern{};
        const bool whole = Eventually(
            [&] {
                if (boxAnswered()) return false;
                const Image screen = h.Capture();
                if (h.Count(screen, kHelpPanel, kPanelBlue) > kHelpPanel.w * kHelpPanel.h / 2) {
                    h.Click(kHelpOk);
                    return false;
                }
                board = h.Board(screen);
                pattern = h.Pattern(screen);
                return std::count(board.begin(), board.end(), kUnknown) == 0 &&
                       std::count(board.begin(), board.end(), kBlank) <= 1 &&
                       std::count(pattern.begin(), pattern.end(), kUnknown) == 0;
            },
            60);
        if (!whole) h.SaveScreens("RandomSession");
        ASSERT_TRUE(whole) << "after " << done + kBatch
                           << " events the board or the pattern is not whole";
        // The blank stands for the pattern's last tile, whose colour it hides.
        std::map<int, int> onBoard, inPattern;
        for (int c = 0; c < 16; ++c) {
            ++onBoard[board[c] == kBlank ? pattern[15] : board[c]];
            ++inPattern[pattern[c]];
        }
        ASSERT_EQ(onBoard, inPattern) << "after " << done + kBatch << " events";
    }

    // Flat: no growth from the first quarter of the session to the last.
    const auto peak = [](const std::vector<long>& v, std::size_t from, std::size_t to) {
        return *std::max_element(v.begin() + static_cast<long>(from),
                                 v.begin() + static_cast<long>(to));
    };
    const std::size_t quarter = rss.size() / 4;
    std::printf(
        "RSS %ld kB after the first batch, peaks %ld and %ld kB in the first and last quarter; "
        "threads %ld to %ld\n",
        rss.front(), peak(rss, 0, quarter), peak(rss, rss.size() - quarter, rss.size()),
        *std::min_element(threads.begin(), threads.end()),
        *std::max_element(threads.begin(), threads.end()));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so resident memory grows there by design.
    constexpr bool kMemoryMeasured = false;
#else
    constexpr bool kMemoryMeasured = true;
#endif
    if (kMemoryMeasured) {
        EXPECT_LE(peak(rss, rss.size() - quarter, rss.size()), peak(rss, 0, quarter) + 1024)
            << "resident memory grew";
    }
    EXPECT_LE(peak(threads, rss.size() - quarter, rss.size()), peak(threads, 0, quarter))
        << "threads piled up";

    // Idle at the end: a finished game and no sound leave every thread asleep.
    if (h.OtherWindows("Tavra").empty() && h.Count(h.Capture(), kNewGame, kCream) == 0) {
        ASSERT_TRUE(PlayToTheCompletionBox(h));
    }
    for (const Window& w : h.OtherWindows("Tavra")) h.Key(w.id, "Return");
    ASSERT_TRUE(Eventually([&] { return h.OtherWindows("Tavra").empty(); }));
    long quiet = -1;
    // The sound device closes a few seconds after the last sound ends.
    ASSERT_TRUE(Eventually(
        [&] {
            const long before = WakeUps(h.gamePid);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            quiet = WakeUps(h.gamePid) - before;
            return quiet == 0;
        },
        30))
        << quiet << " wake-ups in two idle seconds";
    ASSERT_TRUE(h.Running());
}

}  // namespace
}  // namespace e2e
