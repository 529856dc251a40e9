// The game's own Wayland backend on a Wayland-only desktop: weston on its X11 backend in a
// private Xvfb, DISPLAY unset for the game, at output scale 1 (WAYLAND_DISPLAY) and 2 (a
// WAYLAND_SOCKET handed over as compositors do), driven with xdotool through weston.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "desktop_checks.h"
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
        if (!session.Require({"weston", "xdotool", "xwininfo", "import", "convert"})) {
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
        // Under the sanitizers, leak checking is left to the other tests: libdecor's plugin, which
        // draws weston's title bars, and the cairo, pango and fontconfig behind it keep memory
        // until exit, some of it in libraries unloaded by then.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        std::vector<std::pair<std::string, std::optional<std::string>>> changes{
            {"PATH", opener_.folder().string() + ":" + (path ? path : "/usr/bin:/bin")},
            {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}};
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

    // The help link reaches the opener on PATH.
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
    EXPECT_EQ(test_support::ReadFile(OpenerLog()), "1\nhttps://tavra.example.org/\n");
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

// Under sway, which offers xdg-decoration: the compositor draws the title bar, and no title-bar
// plugin (nor the cairo and pango behind it) is loaded.
TEST(WaylandSway, TheCompositorDrawsTheTitleBarAndNoPluginIsLoaded) {
    DesktopSession session(1100, 800);
    if (!session.Require({"sway", "xdotool", "import"})) {
        if (session.missingTool) GTEST_SKIP() << session.problem;
        FAIL() << session.problem;
    }
    const Rgb desktop{0x20, 0x40, 0x60};
    ASSERT_TRUE(session.StartSway("#204060")) << session.problem;
    ASSERT_NE(session.StartGame(), 0);
    std::optional<Placement> at;
    ASSERT_TRUE(
        Eventually([&] { return (at = session.Locate(session.Capture(), 1)).has_value(); }, 60))
        << "the board never showed under sway; the game's stderr: " << session.GameErrors();
    // A bar of one colour, not the desktop's, across the window just above its content (its
    // left end holds the title).
    const Image screen = session.Capture();
    const int barY = at->y - 8;
    ASSERT_GE(barY, 0) << "no room above the window for a title bar";
    const Rgb bar = screen.At(at->ScreenX(700), barY);
    EXPECT_FALSE(bar == desktop) << "no title bar above the window";
    EXPECT_EQ(screen.Count(at->ScreenX(200), barY, 500, 1, bar), 500)
        << "the bar above the window is not of one colour";

    const std::string maps =
        test_support::ReadFile("/proc/" + std::to_string(session.game()) + "/maps");
    ASSERT_FALSE(maps.empty());
    for (const char* library : {"libdecor-cairo", "libdecor-gtk", "libcairo", "libpango"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
    if (::testing::Test::HasFailure()) session.SaveScreen("wayland-sway");
}

}  // namespace
}  // namespace e2e
