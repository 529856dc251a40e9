// The game's own Wayland backend on a Wayland-only desktop: weston on its X11 backend in a
// private Xvfb, DISPLAY unset for the game, at output scale 1 (WAYLAND_DISPLAY) and 2 (a
// WAYLAND_SOCKET handed over as compositors do), driven with xdotool through weston; and its
// window's frame under weston (the game's own title bar) and sway (the compositor's).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include "desktop_checks.h"
#include "e2e_support.h"
#include "opened_page.h"
#include "wayland_launcher.h"

namespace e2e {
namespace {

// The game under a compositor, started afresh for each case; the screens are left behind when
// a case fails.
class WaylandGame : public ::testing::Test {
protected:
    virtual WaylandDesktop Desktop() const = 0;

    void SetUp() override {
        auto launcher = std::make_unique<WaylandLauncher>(Desktop());
        desk_ = launcher.get();
        harness_ = std::make_unique<Harness>(std::move(launcher), GameOptions{});
        if (h().missingTool) GTEST_SKIP() << h().problem;
        ASSERT_TRUE(h().Ready()) << h().problem;
    }

    void TearDown() override {
        if (!HasFailure() || !harness_ || !h().HasScreen()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        h().SaveScreens(name);
    }

    Harness& h() { return *harness_; }
    WaylandLauncher& desk() { return *desk_; }

    std::array<int, 16> Board() { return h().Board(h().Capture()); }
    void Press(int x, int y) { h().Click({{x, y}}); }
    // The pointer, which the compositor draws into its output, off the game; from beside the
    // corner, as a move to where the pointer already is never ends with --sync.
    void PointerAway() {
        h().Tool({"xdotool", "mousemove", "2", "2", "mousemove", "--sync", "1", "1"});
    }
    std::string GameErrors() { return ReadFile(h().stderrFile); }
    // A quit signal ends the game as on X11.
    void ExpectQuitByTerm() {
        kill(h().gamePid, SIGTERM);
        EXPECT_EQ(h().AwaitExit(15), 0) << "stderr: " << GameErrors();
    }

    std::unique_ptr<Harness> harness_;
    WaylandLauncher* desk_ = nullptr;
};

// The face of a message box, which nothing else on weston's screen shows in a large patch.
constexpr Rgb kBoxFace{240, 240, 240};
// A box is at least 160 x 60 layout pixels of its face less its text and button.
constexpr int kBoxFacePixels = 5000;

bool PanelShown(const Harness& h, const Image& screen) {
    return h.Count(screen, kHelpPanel, kPanelBlue) > kHelpPanel.w * kHelpPanel.h / 2;
}

// The game under weston at one scale, with a stand-in opener first on its PATH.
class Wayland : public WaylandGame, public ::testing::WithParamInterface<int> {
protected:
    WaylandDesktop Desktop() const override {
        return {.scale = GetParam(), .width = 820, .height = 680, .handOver = GetParam() == 2};
    }

    void SetUp() override {
        WaylandGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scale_ = GetParam();
        baseFace_ = FacePixels(h().firstFrame);
    }

    std::filesystem::path OpenerLog() const { return harness_->openerLog; }

    static int FacePixels(const Image& screen) {
        return screen.Count(0, 0, screen.width, screen.height, kBoxFace);
    }
    bool BoxShown() {
        return FacePixels(h().Capture()) - baseFace_ > kBoxFacePixels * scale_ * scale_;
    }
    bool PanelShown() { return e2e::PanelShown(h(), h().Capture()); }

    int scale_ = 1;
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
    EXPECT_TRUE(Eventually([&] { return h().WholeBlocks(h().Capture()); }, 5));
    EXPECT_TRUE(PressMovesATile([&] { return Board(); }, [&](int x, int y) { Press(x, y); }));
    // The pointer, drawn into weston's output, off the board: over a blue tile it can read as
    // the blank's sky.
    PointerAway();

    // An arrow key moves a tile into the blank; some point off the board from where it is.
    std::array<int, 16> before = Board();
    const Arrow* moving = nullptr;
    int step = 0;
    for (const Arrow& arrow : kArrows) {
        const int blank = BlankOf(before);
        h().Key(arrow.key);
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
    // with room for two moves at least, while the key is down.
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
    h().Tool({"xdotool", "keydown", held});
    const bool reached = Eventually([&] { return BlankOf(Board()) == edge; }, 5);
    h().Tool({"xdotool", "keyup", held});
    EXPECT_TRUE(reached) << "holding " << held << " moved the blank from " << blank << " to "
                         << BlankOf(Board()) << ", not on to the edge";

    // The help link hands the shipped help page to the opener on PATH.
    Press(kHelpButton.cx(), kHelpButton.cy());
    ASSERT_TRUE(Eventually([&] { return PanelShown(); }, 10)) << "the help panel did not open";
    Press(kHelpLink.x + 40, kHelpLink.cy());
    ASSERT_TRUE(Eventually([&] { return !test_support::ReadFile(OpenerLog()).empty(); }, 10))
        << "the opener was not run";
    const std::string log = test_support::ReadFile(OpenerLog());
    ASSERT_EQ(log.substr(0, 2), "1\n") << "one argument: " << log;
    EXPECT_TRUE(NamesTheHelpPage(log.substr(2, log.size() - 3)));
    // OK is handled only after the link's handler has returned, so an Error box would be up by
    // then.
    Press(kHelpOk.cx(), kHelpOk.cy());
    ASSERT_TRUE(Eventually([&] { return !PanelShown(); }, 10)) << "OK did not close the panel";
    EXPECT_FALSE(BoxShown()) << "a box came up for an opener that worked";

    // An opener that fails brings up the Error box, modal: the main window takes no press
    // meanwhile (SFX stays as it is).
    h().InstallOpener(1);
    Press(kHelpButton.cx(), kHelpButton.cy());
    ASSERT_TRUE(Eventually([&] { return PanelShown(); }, 10)) << "the help panel did not open";
    Press(kHelpLink.x + 40, kHelpLink.cy());
    ASSERT_TRUE(Eventually([&] { return BoxShown(); }, 15)) << "no Error box";
    const auto sfx = [&] {
        // The pointer, drawn into weston's output, moved off the checkbox first.
        PointerAway();
        return h().Pixels(h().Capture(), kSfxBox);
    };
    const std::string sfxBefore = sfx();
    Press(kSfxBox.cx(), kSfxBox.cy());
    // The box has the keyboard (the compositor focuses a new window), and the game reads the
    // key after the press: once the box is gone, the press has been handled.
    h().Key("Return");
    ASSERT_TRUE(Eventually([&] { return !BoxShown(); }, 10)) << "Return did not close the box";
    // Weston may show the pointer where it was for a frame or two after it moved.
    EXPECT_TRUE(Eventually([&] { return sfx() == sfxBefore; }, 3))
        << "the main window took a press while the box was open";
    Press(kHelpOk.cx(), kHelpOk.cy());
    ASSERT_TRUE(Eventually([&] { return !PanelShown(); }, 10)) << "the help panel stays";

    Press(kClose.cx(), kClose.cy());
    EXPECT_EQ(h().AwaitExit(15), 0) << "Close did not end the game; stderr: " << GameErrors();
    EXPECT_EQ(GameErrors().find("tavra:"), std::string::npos) << "the game reported a fault";
}

TEST_P(Wayland, ASolvedGameBringsUpItsBoxWhichReturnCloses) {
    const Image start = h().Capture();
    const std::array<int, 16> pattern = h().Pattern(start);
    int last = -1;
    ASSERT_TRUE(PlayToTheLastPress(h(), start, last));
    EXPECT_FALSE(BoxShown()) << "a box before the game was solved";
    h().Click({CellCentre(last)});
    ASSERT_TRUE(Eventually([&] { return BoxShown(); }, 15)) << "no box for the solved game";
    h().Key("Return");
    ASSERT_TRUE(Eventually([&] { return !BoxShown(); }, 10)) << "Return did not close the box";
    PointerAway();
    EXPECT_TRUE(Eventually([&] { return Board() == pattern; }, 10))
        << "every tile, the hidden one too, shows in its pattern colour";
    ExpectQuitByTerm();
}

TEST_P(Wayland, ALostCompositorEndsTheGameWithOneLineAndStatusOne) {
    desk().EndCompositor();
    EXPECT_EQ(h().AwaitExit(15), 1);
    const std::string errors = GameErrors();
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

class WaylandDesk : public WaylandGame, public ::testing::WithParamInterface<Desk> {
protected:
    WaylandDesktop Desktop() const override {
        return {.compositor = GetParam().sway ? WaylandDesktop::kSway : WaylandDesktop::kWeston,
                .scale = GetParam().scale};
    }

    void SetUp() override {
        WaylandGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scale_ = GetParam().scale;
        look_ = GetParam().sway ? kSwayBar : kOwnBar;
        // A stand-in opener that fails, so that the help link brings up the Error box.
        h().InstallOpener(1);
    }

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

    // Whether a button's face shows within a few layout pixels of (x, y), read as ButtonFaceAt:
    // where a box's client area is read off the screen, its edge may be off by a pixel or two.
    bool ButtonFaceNear(const Image& screen, const Area& area, int x, int y) const {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const int sx = area.x + (x + dx) * scale_, sy = area.y - (y + dy) * scale_;
                if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height &&
                    screen.At(sx, sy) == kBoxFace)
                    return true;
            }
        return false;
    }

    Area MainArea() { return {h().Origin().x, h().Origin().y, kClientWidth * scale_}; }

    int scale_ = 1;
    TitleLook look_;
};

TEST_P(WaylandDesk, TheFirstPressAfterTheWindowShowsMovesATile) {
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        // The pointer away from where the window will show, so that it enters with the press.
        if (start > 0) {
            PointerAway();
            ASSERT_TRUE(h().StartGame()) << h().problem;
        }
        const auto shownAt = std::chrono::steady_clock::now();
        const std::array<int, 16> board = h().Board(h().firstFrame);
        const int blank = BlankOf(board);
        ASSERT_GE(blank, 0) << "the board does not show one blank";
        const int tile = NeighbourOf(blank);
        h().Click(BoardCell(tile));
        const auto pressedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - shownAt);
        EXPECT_TRUE(Eventually([&] { return Board()[tile] == kBlank; }, 10))
            << "the press " << pressedAfter.count() << " ms after the window showed moved nothing";
        if (start == 0) {
            // Title bars cost no library the X11 game does not load: no title-bar plugin (SDL's
            // own library brings libdecor itself, on X11 too), nor cairo and pango behind one.
            const std::string maps = ReadFile("/proc/" + std::to_string(h().gamePid) + "/maps");
            for (const char* library : {"libdecor-cairo", "libdecor-gtk", "libcairo", "libpango"})
                EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
        }
        kill(h().gamePid, SIGTERM);
        ASSERT_EQ(h().AwaitExit(15), 0) << "stderr: " << GameErrors();
    }
}

TEST_P(WaylandDesk, TwentyBoxesInARowEachShowTheirTitleBarActive) {
    int mainBarsRead = 0, boxClosesSeen = 0, mainMinimisesSeen = 0;
    h().Click(kHelpButton);
    PointerAway();
    ASSERT_TRUE(Eventually([&] { return PanelShown(h(), h().Capture()); }, 10))
        << "the help panel did not open";
    for (int box = 0; box < 20; ++box) {
        SCOPED_TRACE("box " + std::to_string(box + 1));
        Press(kHelpLink.x + 40, kHelpLink.cy());
        // Off the box, which may come up under it, so that the screen shows the box whole.
        PointerAway();
        Image screen;
        std::optional<Area> area;
        // Up once its title bar shows it active: it has the keyboard from its first frame on.
        const bool active = Eventually(
            [&] {
                area = BoxArea(screen = h().Capture());
                return area && BarColour(screen, *area) == look_.active;
            },
            15);
        ASSERT_TRUE(area) << "no Error box";
        EXPECT_TRUE(active) << "the box's title bar is not drawn active";
        // The compositor puts each box where it likes, at times over the main window's bar:
        // the main window is read only where this box leaves it visible, and each reading has
        // to come out right on some box of the twenty.
        const auto visible = [&](int x, int y) {
            return x < area->x - 4 * scale_ || x > area->x + area->width + 4 * scale_ ||
                   y < area->y - 30 * scale_;
        };
        const Area main = MainArea();
        const int barX = GetParam().sway ? main.x + main.width - 10 * scale_ : main.x;
        if (visible(barX, main.y - 5 * scale_)) {
            ++mainBarsRead;
            EXPECT_FALSE(BarColour(screen, main) == look_.active)
                << "the main window's title bar is drawn active under the box";
            if (look_.inactive) {
                EXPECT_EQ(BarColour(screen, main), *look_.inactive);
            }
        }
        if (!GetParam().sway) {
            // Close on both bars, minimise on the main window's only (weston draws no bars).
            if (ButtonFaceNear(screen, *area, area->width / scale_ - 17, 15)) {
                ++boxClosesSeen;
                EXPECT_FALSE(ButtonFaceAt(screen, *area, area->width / scale_ - 37, 15))
                    << "the box has minimise";
            }
            if (visible(main.x + (kClientWidth - 37) * scale_, main.y - 15 * scale_) &&
                ButtonFaceNear(screen, main, kClientWidth - 37, 15))
                ++mainMinimisesSeen;
        }
        h().Key("Return");
        ASSERT_TRUE(Eventually([&] { return !BoxArea(h().Capture()); }, 10))
            << "Return did not close the box";
    }
    EXPECT_GT(mainBarsRead, 0) << "every box hid the main window's title bar";
    if (!GetParam().sway) {
        EXPECT_GT(boxClosesSeen, 0) << "no box showed its close button";
        EXPECT_GT(mainMinimisesSeen, 0) << "the main window showed no minimise under any box";
    }
    ExpectQuitByTerm();
}

TEST_P(WaylandDesk, ADragOnTheTitleBarMovesTheWindow) {
    const Placement before = h().Origin();
    const int x = before.ScreenX(300), y = before.y - 8 * scale_;
    const auto move = [&](int dx, int dy) {
        h().Tool(
            {"xdotool", "mousemove", "--sync", std::to_string(x + dx), std::to_string(y + dy)});
    };
    move(1, 0);
    move(0, 0);
    h().Tool({"xdotool", "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) move(-20 * step * scale_, -15 * step * scale_);
    h().Tool({"xdotool", "mouseup", "1"});
    EXPECT_TRUE(Eventually(
        [&] {
            return h().Relocate() && h().Origin().x < before.x - 40 * scale_ &&
                   h().Origin().y < before.y - 30 * scale_;
        },
        10))
        << "the window did not follow the drag from (" << before.x << ", " << before.y << ")";
    ExpectQuitByTerm();
}

std::string DeskName(const ::testing::TestParamInfo<Desk>& desk) { return desk.param.name; }

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandDesk, ::testing::ValuesIn(kDesks), DeskName);

// The game's own title bar's close button: the game ends as by its own Close.
class WaylandOwnTitleBar : public WaylandDesk {};

TEST_P(WaylandOwnTitleBar, TheCloseButtonEndsTheGameWithStatusZero) {
    PointerAway();
    Press(kClientWidth - 11, -10);
    EXPECT_EQ(h().AwaitExit(15), 0) << "stderr: " << GameErrors();
}

INSTANTIATE_TEST_SUITE_P(Weston, WaylandOwnTitleBar, ::testing::ValuesIn(kDesks, kDesks + 2),
                         DeskName);

// sway changes its output's scale while the game runs: the game draws at the new one, in whole
// blocks, and still takes its presses where they land. The protocol's trace tells the buffers
// the game makes, which a compositor enlarging the old ones without smoothing would show alike.
class WaylandSwayScale : public WaylandGame {
protected:
    WaylandDesktop Desktop() const override {
        return {.compositor = WaylandDesktop::kSway, .width = 1800, .height = 1400, .trace = true};
    }
};

TEST_F(WaylandSwayScale, TheGameFollowsAChangeOfTheOutputsScale) {
    std::string answer = desk().SetOutputScale(2);
    // sway keeps the window's place in the new, smaller layout: back into sight with it.
    answer += desk().SwayCommand({"[app_id=org.example.tavra]", "move", "position", "center"});
    ASSERT_TRUE(Eventually([&] { return h().Relocate(); }, 15))
        << "the game is not drawn at the new scale; swaymsg: " << answer;
    EXPECT_TRUE(Eventually([&] { return h().WholeBlocks(h().Capture()); }, 5))
        << "the game's frame is enlarged, not drawn at the new scale";
    const std::string trace = GameErrors();
    EXPECT_NE(trace.find("set_buffer_scale(2)"), std::string::npos) << "no buffer scale 2";
    // A buffer of twice the window's size each way, 4 bytes a pixel.
    EXPECT_NE(trace.find(", 1522, 1124, 6088, "), std::string::npos) << "no buffer at scale 2";
    EXPECT_TRUE(PressMovesATile([&] { return Board(); }, [&](int x, int y) { Press(x, y); }));
}

}  // namespace
}  // namespace e2e
