// The game under a real EWMH window manager (openbox): a normal window in the client list, fixed
// in size, centred, and its message boxes transient for it and centred over it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "desktop_checks.h"
#include "desktop_session.h"
#include "solver/solver.h"
#include "support/eventually.h"
#include "support/process.h"
#include "support/stand_in_opener.h"

namespace e2e {
namespace {

// The screen openbox manages; the centring check measures the client's centre against half of
// each, 640 by 512.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// The numbers of an xprop line such as "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4" or
// "WM_TRANSIENT_FOR(WINDOW): window id # 0x400002".
std::vector<long> Numbers(const std::string& line) {
    // Each word after the first that starts with a digit, read with base 0 so "0x400002" is taken
    // as hex and "22," stops at its comma: the extents line gives {1, 1, 22, 4}, and the transient
    // line skips "window", "id" and "#". An empty line gives an empty vector.
    std::vector<long> out;
    std::istringstream in(line);
    std::string word;
    in >> word;  // the property's name
    while (in >> word)
        if (std::isdigit(static_cast<unsigned char>(word[0])))
            out.push_back(std::strtol(word.c_str(), nullptr, 0));
    return out;
}

// SetUp runs in a fixed order: tools checked, tile swatches loaded, openbox started, a failing
// opener put first on PATH, the game started, then a wait for its window to be listed and painted.
class WindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing tool skips the case; any other problem with the session fails it.
        if (!session_.Require({"openbox", "xdotool", "xwininfo", "xprop", "convert"})) {
            if (session_.missingTool) GTEST_SKIP() << session_.problem;
            FAIL() << session_.problem;
        }
        // getenv returns null when the variable is unset; the && stops there, so Load is never
        // handed a null folder and the case fails with the hint instead.
        const char* assets = std::getenv("TAVRA_E2E_ASSETS");
        ASSERT_TRUE(assets && board_.Load(assets, kBoard.tile) &&
                    pattern_.Load(assets, kPattern.tile))
            << "run through ctest";
        // The window manager runs before the game starts, so it places and frames the game's
        // window from when that window is mapped.
        ASSERT_TRUE(session_.StartOpenbox()) << session_.problem;
        // A desktop opener that fails, so that the help's link brings up the Error box.
        const test_support::StandInOpener opener(session_.runtimeDir());
        opener.Install(1);
        // The opener's folder goes before the inherited PATH, so the game finds this opener before
        // any other.
        ASSERT_NE(
            session_.StartGame({{"PATH", opener.folder().string() + ":" + std::getenv("PATH")}}),
            0);
        std::vector<Window> windows;
        // Windows is re-read on each try; the first window titled Tavra is taken as the main one.
        ASSERT_TRUE(test_support::Eventually([&] {
            return !(windows = session_.Windows("Tavra")).empty();
        })) << session_.GameReport();
        main_ = windows[0];
        // A window can be listed before it is drawn; locating the game's layout on a capture, at
        // scale 1, waits for its first frame.
        ASSERT_TRUE(test_support::Eventually([&] {
            return session_.Locate(session_.Capture(), 1).has_value();
        })) << "the game never painted its window";
    }

    // An empty window name reads the property from the root window.
    std::vector<long> Property(const std::string& window, const std::string& name) const {
        const std::vector<std::string> root{"xprop", "-root", name};
        const std::vector<std::string> of{"xprop", "-id", window, name};
        return Numbers(session_.Tool(window.empty() ? root : of).out);
    }
    std::string Text(const std::string& window, const std::string& name) const {
        return session_.Tool({"xprop", "-id", window, name}).out;
    }
    // With --window, xdotool takes x and y relative to the main window, so callers pass
    // client-area points.
    void Press(int x, int y) const {
        session_.Tool({"xdotool", "mousemove", "--window", main_.id, std::to_string(x),
                       std::to_string(y), "click", "1"});
    }

    // A box that the game opened over its main window: transient for it, and centred on it within
    // what the window manager's frames shift.
    void ExpectBoxOverMain(const std::string& title) {
        // The completion box is titled Tavra like the main window, so the main window's id is
        // dropped from the matches.
        std::vector<Window> boxes;
        ASSERT_TRUE(test_support::Eventually([&] {
            boxes = session_.Windows(title);
            std::erase_if(boxes, [&](const Window& w) { return w.id == main_.id; });
            return !boxes.empty();
        })) << "no box titled "
            << title;
        const Window& box = boxes[0];
        // The box must name exactly one owner, and it must be the main window, whose id string is
        // also parsed with base 0.
        const auto owner = Property(box.id, "WM_TRANSIENT_FOR");
        ASSERT_EQ(owner.size(), 1u) << Text(box.id, "WM_TRANSIENT_FOR");
        EXPECT_EQ(owner[0], std::strtol(main_.id.c_str(), nullptr, 0));
        const auto frame = Property(box.id, "_NET_FRAME_EXTENTS");
        // The tolerance is the taller of the frame's top and bottom, plus one: extents 1, 1, 22, 4
        // give 23; without four extents it falls back to 30.
        const long slack = frame.size() == 4 ? std::max(frame[2], frame[3]) + 1 : 30;
        EXPECT_LE(std::abs((box.x + box.width / 2) - (main_.x + main_.width / 2)), slack);
        EXPECT_LE(std::abs((box.y + box.height / 2) - (main_.y + main_.height / 2)), slack);
        // The box is focused before Return goes to it; it counts as closed once no window with the
        // title has its id.
        session_.Tool({"xdotool", "windowfocus", "--sync", box.id, "key", "Return"});
        EXPECT_TRUE(test_support::Eventually([&] {
            const auto open = session_.Windows(title);
            return std::none_of(open.begin(), open.end(),
                                [&](const Window& w) { return w.id == box.id; });
        })) << "Return did not close the box";
    }

    DesktopSession session_{kScreenWidth, kScreenHeight};
    Swatches board_, pattern_;
    Window main_;
};

TEST_F(WindowManager, ANormalWindowInTheTaskbarFixedInSizeAndCentred) {
    // The client list is read from the root window and must hold the main window's id.
    const auto clients = Property("", "_NET_CLIENT_LIST");
    EXPECT_NE(std::find(clients.begin(), clients.end(), std::strtol(main_.id.c_str(), nullptr, 0)),
              clients.end())
        << "the window manager does not list the game's window";
    EXPECT_NE(Text(main_.id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"),
              std::string::npos);
    EXPECT_EQ(Text(main_.id, "_NET_WM_STATE").find("SKIP_TASKBAR"), std::string::npos);
    // Each action is looked for as a substring of xprop's text: move, minimise and close must
    // appear, and neither maximise nor resize may.
    const std::string actions = Text(main_.id, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* allowed :
         {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"})
        EXPECT_NE(actions.find(allowed), std::string::npos)
            << allowed << " missing from " << actions;
    for (const char* refused :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_EQ(actions.find(refused), std::string::npos) << refused << " offered in " << actions;

    // Centred as the frame allows: the client sits off the screen's centre by no more than its
    // frame.
    const auto frame = Property(main_.id, "_NET_FRAME_EXTENTS");
    // EWMH extents come as left, right, top and bottom; the horizontal offset is held to the wider
    // side, the vertical to the taller.
    ASSERT_EQ(frame.size(), 4u) << Text(main_.id, "_NET_FRAME_EXTENTS");
    EXPECT_LE(std::abs(main_.x + main_.width / 2 - kScreenWidth / 2),
              std::max(frame[0], frame[1]) + 1);
    EXPECT_LE(std::abs(main_.y + main_.height / 2 - kScreenHeight / 2),
              std::max(frame[2], frame[3]) + 1);

    // Two resize requests, smaller then larger; nothing signals that the window manager refused
    // them, so a fixed half-second wait comes before the size is read again.
    session_.Tool({"xdotool", "windowsize", main_.id, "400", "300"});
    session_.Tool({"xdotool", "windowsize", main_.id, "1000", "800"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto now = session_.Windows("Tavra");
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now[0].width, kClientWidth) << "a resize request changed the window";
    EXPECT_EQ(now[0].height, kClientHeight) << "a resize request changed the window";
}

TEST_F(WindowManager, TheErrorAndCompletionBoxesAreTransientForTheWindowAndCentredOverIt) {
    // The link is pressed once the help panel shows, however long a loaded machine takes.
    const Placement at{main_.x, main_.y, 1};
    const auto linkArea = [&] {
        return session_.Layout(session_.Capture(), at)
            .Region(kHelpLink.x, kHelpLink.y, kHelpLink.w, kHelpLink.h);
    };
    // The link's region is read before the help button is pressed; the panel counts as shown once
    // that region changes.
    const std::string beforeHelp = linkArea();
    Press(kHelpButton.cx(), kHelpButton.cy());
    ASSERT_TRUE(test_support::Eventually([&] { return linkArea() != beforeHelp; }))
        << "the help panel did not show";
    Press(kHelpLink.x + 40, kHelpLink.cy());
    ExpectBoxOverMain("Error");
    Press(kHelpOk.cx(), kHelpOk.cy());

    // The whole game, solved from what the screen shows.
    std::array<int, 16> board{}, pattern{};
    // Retried until the board shows one blank and no cell of either grid reads as unknown, as
    // frames mid-change can.
    ASSERT_TRUE(test_support::Eventually([&] {
        const Image layout = session_.Layout(session_.Capture(), at);
        board = BoardOf(layout, board_);
        pattern = ReadGrid(layout, 0, 0, kPattern, pattern_);
        return BlankOf(board) >= 0 && std::count(board.begin(), board.end(), kUnknown) == 0 &&
               std::count(pattern.begin(), pattern.end(), kUnknown) == 0;
    })) << "the board or the pattern could not be read";
    solver::Board state;
    std::vector<int> presses;
    ASSERT_TRUE(SolveShownGame(board, pattern, state, presses));
    // All presses go in one xdotool call, each a move to a cell's centre in the window, a click
    // and a 50 ms sleep.
    std::vector<std::string> args{"xdotool"};
    for (int cell : presses)
        for (const std::string& a :
             {std::string("mousemove"), std::string("--window"), main_.id,
              std::to_string(BoardCell(cell).cx()), std::to_string(BoardCell(cell).cy()),
              std::string("click"), std::string("1"), std::string("sleep"), std::string("0.05")})
            args.push_back(a);
    session_.Tool(args);
    // The box that follows a solved game is titled Tavra.
    ExpectBoxOverMain("Tavra");
}

// A screen smaller than the window, with no window manager: the window sits at the top-left,
// its top-left part reachable, not centred off both edges.
TEST(SmallScreen, TheWindowSitsAtTheTopLeft) {
    // 640 by 480 is smaller than the game's window, and no window manager is started, so the
    // game's own placement is all that shows.
    DesktopSession session(640, 480);
    if (!session.Require({"xdotool", "xwininfo", "convert"})) {
        if (session.missingTool) GTEST_SKIP() << session.problem;
        FAIL() << session.problem;
    }
    ASSERT_NE(session.StartGame(), 0);
    std::vector<Window> windows;
    ASSERT_TRUE(test_support::Eventually([&] {
        return !(windows = session.Windows("Tavra")).empty();
    })) << session.GameReport();
    EXPECT_EQ(windows[0].x, 0);
    EXPECT_EQ(windows[0].y, 0);
    session.EndGame();
}

// Another client destroying the main window (xdotool windowclose does XDestroyWindow) ends the
// game with status 0, every time: SDL's hiding of a window that is already gone must not wait.
TEST_F(WindowManager, AnotherClientDestroyingTheWindowEndsTheGameEveryTime) {
    constexpr int kStarts = 5;
    for (int start = 0; start < kStarts; ++start) {
        if (start > 0) {
            ASSERT_NE(session_.StartGame({{"PATH", "/usr/bin:/bin"}}), 0);
            ASSERT_TRUE(test_support::Eventually([&] {
                const auto windows = session_.Windows("Tavra");
                // main_ is updated to the new window, since each start makes a new id.
                if (!windows.empty()) main_ = windows[0];
                return !windows.empty() && session_.Locate(session_.Capture(), 1).has_value();
            })) << session_.GameReport();
        }
        // AwaitGameExit gives no status if the game is still running after 10 seconds.
        session_.Tool({"xdotool", "windowclose", main_.id});
        auto status = session_.AwaitGameExit(10);
        if (!status) {
            // The report is taken before SIGTERM, so it shows the game as it was when stuck; the
            // case then returns and skips the starts left.
            const std::string report = session_.GameReport();
            kill(session_.game(), SIGTERM);
            status = session_.AwaitGameExit(5);
            ADD_FAILURE() << "start " << start + 1 << ": still running after its window was "
                          << "destroyed, " << (status ? "ended" : "not ended") << " by SIGTERM\n"
                          << report;
            if (!status) session_.EndGame();
            return;
        }
        EXPECT_EQ(*status, 0) << "start " << start + 1 << ": " << session_.GameErrors();
    }
}

}  // namespace
}  // namespace e2e
