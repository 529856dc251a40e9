// The game's own Wayland backend on a Wayland-only desktop: weston on its X11 backend in a
// private Xvfb, DISPLAY unset for the game, at output scale 1 (WAYLAND_DISPLAY) and 2 (a
// WAYLAND_SOCKET handed over as compositors do), driven with xdotool through weston; and its
// window's frame under weston (the game's own title bar) and sway (the compositor's).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

#include "desktop_checks.h"
#include "opened_page.h"
#include "desktop_session.h"
#include "support/eventually.h"
#include "support/files.h"
#include "support/process.h"
#include "support/stand_in_opener.h"

namespace e2e {
namespace {

using test_support::Eventually;

// A connection to the compositor, made the way a compositor's launcher makes one for its client.
class CompositorConnection {
public:
    explicit CompositorConnection(const std::filesystem::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        if (fd_ >= 0 &&
            connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~CompositorConnection() {
        if (fd_ >= 0) close(fd_);
    }
    CompositorConnection(const CompositorConnection&) = delete;
    CompositorConnection& operator=(const CompositorConnection&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The face of a message box, which nothing else on weston's screen shows in a large patch.
constexpr Rgb kBoxFace{240, 240, 240};
// A box is at least 160 x 60 layout pixels of its face less its text and button.
constexpr int kBoxFacePixels = 5000;

// The game under weston at one scale, with a stand-in opener first on its PATH.
class Wayland : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        scale_ = GetParam();
        // Just room for weston's output: reading the screen is most of these tests' time.
        DesktopSession& session = session_.emplace(840 * scale_, 700 * scale_);
        if (!session.Require({"weston", "xdotool", "xwininfo", "convert"})) {
            if (session.missingTool) GTEST_SKIP() << session.problem;
            FAIL() << session.problem;
        }
        const char* assets = std::getenv("TAVRA_E2E_ASSETS");
        ASSERT_TRUE(assets && board_.Load(assets, kBoard.tile) &&
                    pattern_.Load(assets, kPattern.tile))
            << "run through ctest";
        ASSERT_TRUE(session.StartWeston(scale_, 820, 680)) << session.problem;
        InstallOpener(0);

        const char* path = std::getenv("PATH");
        std::vector<std::pair<std::string, std::optional<std::string>>> changes{
            {"PATH", opener_.folder().string() + ":" + (path ? path : "/usr/bin:/bin")}};
        std::optional<CompositorConnection> connection;
        if (scale_ == 1) {
            ASSERT_NE(session.StartGame(changes), 0);
        } else {
            connection.emplace(session.runtimeDir() / session.waylandSocket());
            ASSERT_GE(connection->fd(), 0) << "cannot connect to weston";
            changes.emplace_back("WAYLAND_DISPLAY", std::nullopt);
            changes.emplace_back("WAYLAND_SOCKET", std::to_string(connection->fd()));
            ASSERT_NE(session.StartGame(changes, connection->fd()), 0);
            connection.reset();  // the game holds its own copy
        }
        std::optional<Placement> at;
        ASSERT_TRUE(Eventually(
            [&] { return (at = session.Locate(session.Capture(), scale_)).has_value(); }, 60))
            << "the board never showed in weston's window; the game's stderr: "
            << session.GameErrors();
        at_ = *at;
        // The pointer, which weston draws into its output, off the game for the first capture.
        PointerAway();
        baseFace_ = FacePixels();
    }

    void TearDown() override {
        if (HasFailure() && session_)
            session_->SaveScreen("wayland-scale-" + std::to_string(GetParam()));
    }

    DesktopSession& s() { return *session_; }

    void InstallOpener(int status) { opener_.Install(status); }
    std::filesystem::path OpenerLog() const { return opener_.record(); }

    std::array<int, 16> Board() { return BoardOf(s().Layout(s().Capture(), at_), board_); }

    // The pointer goes onto the game and the game is given a moment to see it enter, before the
    // press: weston sends a press to the surface the pointer has entered, and the first motion
    // from Xvfb only brings it in.
    void Press(int layoutX, int layoutY) {
        const int x = at_.ScreenX(layoutX), y = at_.ScreenY(layoutY);
        // Beside the point first: a move to where the pointer already is never ends with --sync.
        s().Tool({"xdotool", "mousemove", "--sync", std::to_string(x + 1), std::to_string(y + 1)});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s().ClickAt(x, y);
    }
    void Key(const std::string& key) { s().Tool({"xdotool", "key", key}); }
    void PointerAway() { s().Tool({"xdotool", "mousemove", "--sync", "1", "1"}); }

    int FacePixels() {
        const Image screen = s().Capture();
        return screen.Count(0, 0, screen.width, screen.height, kBoxFace);
    }
    bool BoxShown() { return FacePixels() - baseFace_ > kBoxFacePixels * scale_ * scale_; }

    int scale_ = 1;
    std::optional<DesktopSession> session_;
    test_support::TempDir openers_;
    test_support::StandInOpener opener_{openers_.path()};
    Swatches board_, pattern_;
    Placement at_;
    int baseFace_ = 0;
};

// Which way the blank goes for each arrow key, learnt from the game itself.
struct Arrow {
    const char* key;
    const char* opposite;
};
constexpr Arrow kArrows[] = {{"Left", "Right"}, {"Right", "Left"}, {"Up", "Down"}, {"Down", "Up"}};

TEST_P(Wayland, PressesKeysHeldKeysTheHelpLinkAndItsErrorBoxThenClose) {
    // Drawn by the game at the output's scale, not enlarged and blurred by the compositor.
    EXPECT_TRUE(Eventually([&] { return s().WholeBlocks(s().Capture(), at_); }, 5));
    EXPECT_TRUE(PressMovesATile(s(), at_, board_, [&](int x, int y) { Press(x, y); }));
    // The pointer, drawn into weston's output, off the board: over a blue tile it can read as
    // the blank's sky.
    PointerAway();

    // An arrow key moves a tile into the blank; some point off the board from where it is.
    std::array<int, 16> before = Board();
    const Arrow* moving = nullptr;
    int step = 0;
    for (const Arrow& arrow : kArrows) {
        const int blank = BlankOf(before);
        Key(arrow.key);
        std::array<int, 16> after{};
        if (Eventually([&] { return BlankOf(after = Board()) != blank && BlankOf(after) >= 0; },
                       2)) {
            moving = &arrow;
            step = BlankOf(after) - blank;
            EXPECT_EQ(after[blank], before[BlankOf(after)]) << arrow.key << " moved no tile in";
            before = after;
            break;
        }
    }
    ASSERT_NE(moving, nullptr) << "no arrow key moved a tile";

    // Held down, the key repeats: the blank goes on to the edge of the board, in the direction
    // with room for two moves at least.
    const auto canStep = [](int cell, int d) {
        return d == 1 ? cell % 4 < 3 : d == -1 ? cell % 4 > 0 : d == 4 ? cell < 12 : cell >= 4;
    };
    const int blank = BlankOf(before);
    int room = 0;
    for (int c = blank; canStep(c, step); c += step) ++room;
    const char* held = room >= 2 ? moving->key : moving->opposite;
    const int heldStep = room >= 2 ? step : -step;
    int edge = blank;
    while (canStep(edge, heldStep)) edge += heldStep;
    s().Tool({"xdotool", "keydown", held});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    s().Tool({"xdotool", "keyup", held});
    EXPECT_TRUE(Eventually([&] { return BlankOf(Board()) == edge; }, 5))
        << "holding " << held << " moved the blank from " << blank << " to " << BlankOf(Board())
        << ", not on to the edge";

    // The help link hands the shipped help page to the opener on PATH.
    Press(kHelpButton.cx(), kHelpButton.cy());
    const auto panelShown = [&] {
        const Image layout = s().Layout(s().Capture(), at_);
        return layout.Count(kHelpPanel.x, kHelpPanel.y, kHelpPanel.w, kHelpPanel.h, kPanelBlue) >
               kHelpPanel.w * kHelpPanel.h / 2;
    };
    ASSERT_TRUE(Eventually(panelShown, 10)) << "the help panel did not open";
    Press(kHelpLink.x + 40, kHelpLink.cy());
    ASSERT_TRUE(Eventually([&] { return !test_support::ReadFile(OpenerLog()).empty(); }, 10))
        << "the opener was not run";
    const std::string log = test_support::ReadFile(OpenerLog());
    ASSERT_EQ(log.substr(0, 2), "1\n") << "one argument: " << log;
    EXPECT_TRUE(NamesTheHelpPage(log.substr(2, log.size() - 3)));
    EXPECT_FALSE(Eventually([&] { return BoxShown(); }, 3))
        << "a box came up for an opener that worked";

    // An opener that fails brings up the Error box, modal: the main window takes no press
    // meanwhile (SFX stays as it is).
    InstallOpener(1);
    Press(kHelpLink.x + 40, kHelpLink.cy());
    ASSERT_TRUE(Eventually([&] { return BoxShown(); }, 15)) << "no Error box";
    const auto sfx = [&] {
        // The pointer, drawn into weston's output, moved off the checkbox first.
        PointerAway();
        return s().Layout(s().Capture(), at_).Region(kSfxBox.x, kSfxBox.y, kSfxBox.w, kSfxBox.h);
    };
    const std::string sfxBefore = sfx();
    Press(kSfxBox.cx(), kSfxBox.cy());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Weston may show the pointer where it was for a frame or two after it moved.
    EXPECT_TRUE(Eventually([&] { return sfx() == sfxBefore; }, 3))
        << "the main window took a press while the box was open";
    Key("Return");  // the box has the keyboard: the compositor focuses a new window
    ASSERT_TRUE(Eventually([&] { return !BoxShown(); }, 10)) << "Return did not close the box";
    Press(kHelpOk.cx(), kHelpOk.cy());
    ASSERT_TRUE(Eventually([&] { return !panelShown(); }, 10)) << "the help panel stays";

    Press(kClose.cx(), kClose.cy());
    EXPECT_EQ(s().AwaitGameExit(15), 0)
        << "Close did not end the game; stderr: " << s().GameErrors();
    EXPECT_EQ(s().GameErrors().find("tavra:"), std::string::npos) << "the game reported a fault";
}

TEST_P(Wayland, ASolvedGameBringsUpItsBoxWhichReturnCloses) {
    const Image start = s().Layout(s().Capture(), at_);
    const std::array<int, 16> board = BoardOf(start, board_);
    const std::array<int, 16> pattern = ReadGrid(start, 0, 0, kPattern, pattern_);
    solver::Board state;
    std::vector<int> presses;
    ASSERT_TRUE(SolveShownGame(board, pattern, state, presses));
    // Pressed in chunks, each chunk's outcome read back: presses faster than the game redraws
    // are all taken, but a wrong one would go unseen to the end.
    constexpr std::size_t kChunk = 20;
    for (std::size_t i = 0; i + 1 < presses.size();) {
        for (std::size_t n = 0; i + 1 < presses.size() && n < kChunk; ++i, ++n) {
            ASSERT_TRUE(solver::ApplyPress(state, presses[i]));
            const auto [x, y] = CellCentre(presses[i]);
            if (i == 0) {
                Press(x, y);
            } else {
                s().ClickAt(at_.ScreenX(x), at_.ScreenY(y));
            }
        }
        std::array<int, 16> expected = state.colour;
        expected[state.blank] = kBlank;
        ASSERT_TRUE(Eventually([&] { return Board() == expected; }, 30))
            << "the board differs from the solver's after press " << i;
    }
    EXPECT_FALSE(BoxShown()) << "a box before the game was solved";
    const auto [x, y] = CellCentre(presses.back());
    s().ClickAt(at_.ScreenX(x), at_.ScreenY(y));
    ASSERT_TRUE(Eventually([&] { return BoxShown(); }, 15)) << "no box for the solved game";
    Key("Return");
    ASSERT_TRUE(Eventually([&] { return !BoxShown(); }, 10)) << "Return did not close the box";
    PointerAway();
    EXPECT_TRUE(Eventually([&] { return Board() == pattern; }, 10))
        << "every tile, the hidden one too, shows in its pattern colour";
    // A quit signal ends the game as on X11.
    kill(s().game(), SIGTERM);
    EXPECT_EQ(s().AwaitGameExit(15), 0) << "stderr: " << s().GameErrors();
}

TEST_P(Wayland, ALostCompositorEndsTheGameWithOneLineAndStatusOne) {
    s().EndWeston();
    EXPECT_EQ(s().AwaitGameExit(15), 1);
    const std::string errors = s().GameErrors();
    EXPECT_EQ(errors.rfind("tavra: lost the connection to the Wayland display", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

INSTANTIATE_TEST_SUITE_P(OutputScale, Wayland, ::testing::Values(1, 2));

// The window's frame on desktops of both kinds: weston leaves the title bar to the game (drawn
// by its toolkit), sway draws its own (xdg-decoration).
struct Desk {
    const char* name;
    bool sway;
    int scale;
};
const Desk kDesks[] = {
    {"WestonAt1", false, 1}, {"WestonAt2", false, 2}, {"SwayAt1", true, 1}, {"SwayAt2", true, 2}};

// A title bar's colour while its window is active, and while it is not where the test knows it.
struct TitleLook {
    Rgb active;
    std::optional<Rgb> inactive;
};
// The game's own bar read at its left end, where its shading starts.
constexpr TitleLook kOwnBar{{0x0a, 0x24, 0x6a}, Rgb{0x80, 0x80, 0x80}};
// sway's focused title bar; its unfocused ones differ by the window's place in its tree.
constexpr TitleLook kSwayBar{{0x28, 0x55, 0x77}, std::nullopt};

// A window's client area on the screen: left and top, and width in screen pixels.
struct Area {
    int x = 0, y = 0, width = 0;
};

class WaylandDesk : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override {
        const Desk desk = GetParam();
        scale_ = desk.scale;
        const int width = 900 * scale_, height = 740 * scale_;
        DesktopSession& session = session_.emplace(width, height);
        if (!session.Require({desk.sway ? "sway" : "weston", "xdotool"})) {
            if (session.missingTool) GTEST_SKIP() << session.problem;
            FAIL() << session.problem;
        }
        const char* assets = std::getenv("TAVRA_E2E_ASSETS");
        ASSERT_TRUE(assets && board_.Load(assets, kBoard.tile)) << "run through ctest";
        ASSERT_TRUE(desk.sway ? session.StartSway("#204060", scale_, width, height)
                              : session.StartWeston(scale_, 900, 740))
            << session.problem;
        look_ = desk.sway ? kSwayBar : kOwnBar;
        // A stand-in opener that fails, so that the help link brings up the Error box.
        opener_.Install(1);
        const char* path = std::getenv("PATH");
        changes_ = {{"PATH", opener_.folder().string() + ":" + (path ? path : "/usr/bin:/bin")}};
    }

    void TearDown() override {
        if (HasFailure() && session_)
            session_->SaveScreen(std::string("wayland-") + GetParam().name);
    }

    DesktopSession& s() { return *session_; }

    // Starts the game and finds its window; the screen it was found on stays in `shown_`.
    ::testing::AssertionResult Start() {
        if (s().StartGame(changes_) == 0) return ::testing::AssertionFailure() << "no game";
        std::optional<Placement> at;
        if (!Eventually(
                [&] { return (at = s().Locate(shown_ = s().Capture(), scale_)).has_value(); }, 60))
            return ::testing::AssertionFailure()
                   << "the board never showed; the game's stderr: " << s().GameErrors();
        at_ = *at;
        return ::testing::AssertionSuccess();
    }

    void PointerAway() { s().Tool({"xdotool", "mousemove", "--sync", "1", "1"}); }

    // The colour of the title bar over a window whose client area is `area`.
    Rgb BarColour(const Image& screen, const Area& area) const {
        const int x = GetParam().sway ? area.x + area.width - 10 * scale_ : area.x;
        return screen.At(x, area.y - 5 * scale_);
    }

    // The box's client area: its face's first row, which is the face alone, across the box.
    std::optional<Area> BoxArea(const Image& screen) const {
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0, run = 0; x <= screen.width; ++x) {
                if (x < screen.width && screen.At(x, y) == kBoxFace) {
                    ++run;
                    continue;
                }
                if (run >= 150 * scale_) return Area{x - run, y, run};
                run = 0;
            }
        return std::nullopt;
    }

    // Whether the game's own bar over `area` shows a button's face at layout point (x, y) of
    // the bar (y counted up from the client area's top).
    bool ButtonFaceAt(const Image& screen, const Area& area, int x, int y) const {
        return screen.At(area.x + x * scale_, area.y - y * scale_) == kBoxFace;
    }

    Area MainArea() const { return {at_.x, at_.y, kClientWidth * scale_}; }

    int scale_ = 1;
    std::optional<DesktopSession> session_;
    test_support::TempDir openers_;
    test_support::StandInOpener opener_{openers_.path()};
    std::vector<std::pair<std::string, std::optional<std::string>>> changes_;
    Swatches board_;
    Placement at_;
    Image shown_;
    TitleLook look_;
};

TEST_P(WaylandDesk, TheFirstPressAfterTheWindowShowsMovesATile) {
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        PointerAway();
        ASSERT_TRUE(Start());
        const auto shownAt = std::chrono::steady_clock::now();
        const std::array<int, 16> board = BoardOf(s().Layout(shown_, at_), board_);
        const int blank = BlankOf(board);
        ASSERT_GE(blank, 0) << "the board does not show one blank";
        const int tile = NeighbourOf(blank);
        s().ClickAt(at_.ScreenX(BoardCell(tile).cx()), at_.ScreenY(BoardCell(tile).cy()));
        const auto pressedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - shownAt);
        EXPECT_TRUE(Eventually(
            [&] { return BoardOf(s().Layout(s().Capture(), at_), board_)[tile] == kBlank; }, 10))
            << "the press " << pressedAfter.count() << " ms after the window showed moved nothing";
        if (start == 0) {
            // Title bars cost no library the X11 game does not load: no title-bar plugin (SDL's
            // own library brings libdecor itself, on X11 too), nor cairo and pango behind one.
            const std::string maps =
                test_support::ReadFile("/proc/" + std::to_string(s().game()) + "/maps");
            for (const char* library : {"libdecor-cairo", "libdecor-gtk", "libcairo", "libpango"})
                EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
        }
        kill(s().game(), SIGTERM);
        ASSERT_EQ(s().AwaitGameExit(15), 0) << "stderr: " << s().GameErrors();
    }
}

TEST_P(WaylandDesk, TwentyBoxesInARowEachShowTheirTitleBarActive) {
    ASSERT_TRUE(Start());
    s().ClickAt(at_.ScreenX(kHelpButton.cx()), at_.ScreenY(kHelpButton.cy()));
    PointerAway();
    ASSERT_TRUE(Eventually(
        [&] {
            const Image layout = s().Layout(s().Capture(), at_);
            return layout.Count(kHelpPanel.x, kHelpPanel.y, kHelpPanel.w, kHelpPanel.h,
                                kPanelBlue) > kHelpPanel.w * kHelpPanel.h / 2;
        },
        10))
        << "the help panel did not open";
    for (int box = 0; box < 20; ++box) {
        SCOPED_TRACE("box " + std::to_string(box + 1));
        s().ClickAt(at_.ScreenX(kHelpLink.x + 40), at_.ScreenY(kHelpLink.cy()));
        // Off the box, which may come up under it, so that the screen shows the box whole.
        PointerAway();
        Image screen;
        std::optional<Area> area;
        // Up once its title bar shows it active: it has the keyboard from its first frame on.
        const bool active = Eventually(
            [&] {
                area = BoxArea(screen = s().Capture());
                return area && BarColour(screen, *area) == look_.active;
            },
            15);
        ASSERT_TRUE(area) << "no Error box";
        EXPECT_TRUE(active) << "the box's title bar is not drawn active";
        EXPECT_FALSE(BarColour(screen, MainArea()) == look_.active)
            << "the main window's title bar is drawn active under the box";
        if (look_.inactive) {
            EXPECT_EQ(BarColour(screen, MainArea()), *look_.inactive);
        }
        if (!GetParam().sway) {
            // Close on both bars; minimise on the main window's only.
            const int boxWidth = area->width / scale_;
            EXPECT_TRUE(ButtonFaceAt(screen, *area, boxWidth - 17, 15)) << "the box has no close";
            EXPECT_FALSE(ButtonFaceAt(screen, *area, boxWidth - 37, 15)) << "the box has minimise";
            EXPECT_TRUE(ButtonFaceAt(screen, MainArea(), kClientWidth - 37, 15))
                << "the main window has no minimise";
        }
        s().Tool({"xdotool", "key", "Return"});
        ASSERT_TRUE(Eventually([&] { return !BoxArea(s().Capture()); }, 10))
            << "Return did not close the box";
    }
    kill(s().game(), SIGTERM);
    EXPECT_EQ(s().AwaitGameExit(15), 0) << "stderr: " << s().GameErrors();
}

TEST_P(WaylandDesk, ADragOnTheTitleBarMovesTheWindow) {
    ASSERT_TRUE(Start());
    const Placement before = at_;
    const int x = at_.ScreenX(300), y = at_.y - 8 * scale_;
    const auto move = [&](int dx, int dy) {
        s().Tool(
            {"xdotool", "mousemove", "--sync", std::to_string(x + dx), std::to_string(y + dy)});
    };
    move(1, 0);
    move(0, 0);
    s().Tool({"xdotool", "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) move(-20 * step * scale_, -15 * step * scale_);
    s().Tool({"xdotool", "mouseup", "1"});
    std::optional<Placement> after;
    EXPECT_TRUE(Eventually(
        [&] {
            after = s().Locate(s().Capture(), scale_);
            return after && after->x < before.x - 40 * scale_ && after->y < before.y - 30 * scale_;
        },
        10))
        << "the window did not follow the drag from (" << before.x << ", " << before.y << ")";
    kill(s().game(), SIGTERM);
    EXPECT_EQ(s().AwaitGameExit(15), 0) << "stderr: " << s().GameErrors();
}

std::string DeskName(const ::testing::TestParamInfo<Desk>& desk) { return desk.param.name; }

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandDesk, ::testing::ValuesIn(kDesks), DeskName);

// The game's own title bar's close button: the game ends as by its own Close.
class WaylandOwnTitleBar : public WaylandDesk {};

TEST_P(WaylandOwnTitleBar, TheCloseButtonEndsTheGameWithStatusZero) {
    ASSERT_TRUE(Start());
    PointerAway();
    const Area main = MainArea();
    s().ClickAt(main.x + (kClientWidth - 11) * scale_, main.y - 10 * scale_);
    EXPECT_EQ(s().AwaitGameExit(15), 0) << "stderr: " << s().GameErrors();
}

INSTANTIATE_TEST_SUITE_P(Weston, WaylandOwnTitleBar, ::testing::ValuesIn(kDesks, kDesks + 2),
                         DeskName);

// sway changes its output's scale while the game runs: the game draws at the new one, in whole
// blocks, and still takes its presses where they land.
TEST(WaylandSwayScale, TheGameFollowsAChangeOfTheOutputsScale) {
    DesktopSession session(1800, 1400);
    if (!session.Require({"sway", "swaymsg", "xdotool"})) {
        if (session.missingTool) GTEST_SKIP() << session.problem;
        FAIL() << session.problem;
    }
    Swatches board;
    const char* assets = std::getenv("TAVRA_E2E_ASSETS");
    ASSERT_TRUE(assets && board.Load(assets, kBoard.tile)) << "run through ctest";
    ASSERT_TRUE(session.StartSway("#204060", 1, 1800, 1400)) << session.problem;
    // The protocol's trace tells the buffers the game makes, which a compositor enlarging the old
    // ones without smoothing would show alike.
    ASSERT_NE(session.StartGame({{"WAYLAND_DEBUG", "1"}}), 0);
    ASSERT_TRUE(Eventually([&] { return session.Locate(session.Capture(), 1).has_value(); }, 60))
        << "the board never showed; the game's stderr: " << session.GameErrors();
    std::string answer = session.SwayCommand({"output", "*", "scale", "2"});
    // sway keeps the window's place in the new, smaller layout: back into sight with it.
    answer += session.SwayCommand({"[app_id=org.example.tavra]", "move", "position", "center"});
    std::optional<Placement> at;
    if (!Eventually([&] { return (at = session.Locate(session.Capture(), 2)).has_value(); }, 15)) {
        session.SaveScreen("wayland-sway-rescaled");
        FAIL() << "the game is not drawn at the new scale; swaymsg: " << answer;
    }
    EXPECT_TRUE(Eventually([&] { return session.WholeBlocks(session.Capture(), *at); }, 5))
        << "the game's frame is enlarged, not drawn at the new scale";
    const std::string trace = session.GameErrors();
    EXPECT_NE(trace.find("set_buffer_scale(2)"), std::string::npos) << "no buffer scale 2";
    // A buffer of twice the window's size each way, 4 bytes a pixel.
    EXPECT_NE(trace.find(", 1522, 1124, 6088, "), std::string::npos) << "no buffer at scale 2";
    EXPECT_TRUE(PressMovesATile(session, *at, board, [&](int x, int y) {
        session.ClickAt(at->ScreenX(x), at->ScreenY(y));
    }));
    if (::testing::Test::HasFailure()) session.SaveScreen("wayland-sway-rescaled");
}

}  // namespace
}  // namespace e2e
