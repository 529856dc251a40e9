// The Windows game under Wine, driven from outside: window, moves by press and arrow, a whole
// game to the completion box, the help panel and its link, a pointer at rest, Close.
#include <algorithm>
#include <chrono>
#include <thread>
#include <map>
#include <sstream>

#include "e2e/opened_page.h"
#include "wine_harness.h"

namespace wine_e2e {
namespace {

// One game under Wine for the whole suite: each Wine start costs seconds.
class WindowsGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness_ = new WineHarness(); }
    static void TearDownTestSuite() {
        delete harness_;
        harness_ = nullptr;
    }
    void SetUp() override {
        if (harness_->missingTool) GTEST_SKIP() << harness_->problem;
        ASSERT_TRUE(harness_->Ready()) << harness_->problem;
        ASSERT_TRUE(harness_->Running());
    }
    void TearDown() override {
        if (HasFailure() && !harness_->display.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            harness_->SaveScreens(std::string("windows.") + info->name());
        }
    }
    WineHarness& h() { return *harness_; }

    double PanelShare(const Image& screen) {
        return static_cast<double>(h().Count(screen, kHelpPanel, kPanelBlue)) /
               (kHelpPanel.w * kHelpPanel.h);
    }

    static inline WineHarness* harness_ = nullptr;
};

TEST_F(WindowsGame, TheMainWindowIsTitledSizedAndCentredWithANarrowCaption) {
    const std::vector<Window> titled = h().Windows("Tavra");
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(h().Tool({"xdotool", "getwindowname", titled[0].id}).out, "Tavra\n");
    // Wine draws the frame itself: the window is the client area plus an even border and a
    // tool window's narrow caption.
    EXPECT_GE(h().client.border, 0);
    EXPECT_LE(h().client.border, 8);
    EXPECT_GE(h().client.caption, 12);
    EXPECT_LE(h().client.caption, 24) << "a tool window's caption is narrower than a normal one";
    EXPECT_LE(std::abs(titled[0].x - (h().rootWidth - titled[0].width) / 2), 1);
    EXPECT_LE(std::abs(titled[0].y - (h().rootHeight - titled[0].height) / 2), 1);
    // The frame lies where the client area is, from the board at its top left to the Close
    // button's caption at its bottom right.
    const Image s = h().Capture();
    EXPECT_GE(BlankOf(h().Board(s)), 0) << "the board is not where the client area begins";
    for (int c = 0; c < 16; ++c) EXPECT_GE(h().Pattern(s)[c], 0) << "pattern cell " << c;
    EXPECT_GT(h().Count(s, kClose, kCream), 20) << "no Close caption at the bottom right";
}

// Wine hands the window's icon to X as ARGB pixels: they are MAINICON's, taken from the
// executable's resources.
TEST_F(WindowsGame, TheWindowShowsTheIconFromTheExecutable) {
    const std::string report = h().Tool({"xprop", "-id", h().main.id, "-f", "_NET_WM_ICON", "32c",
                                         "=$0+\\n", "_NET_WM_ICON"})
                                   .out;
    const std::size_t equals = report.find('=');
    ASSERT_NE(equals, std::string::npos) << "no icon on the window: " << report;
    std::istringstream numbers(report.substr(equals + 1));
    std::vector<std::uint32_t> values;
    for (std::string item; std::getline(numbers, item, ',');)
        values.push_back(static_cast<std::uint32_t>(std::stoul(item)));
    std::vector<std::uint32_t> shown;
    for (std::size_t i = 0; i + 2 <= values.size();) {
        const std::size_t w = values[i], ht = values[i + 1];
        if (w == 32 && ht == 32 && i + 2 + w * ht <= values.size())
            shown.assign(values.begin() + i + 2, values.begin() + i + 2 + w * ht);
        i += 2 + w * ht;
    }
    ASSERT_EQ(shown.size(), 32u * 32u) << "no 32 x 32 icon on the window";
    const std::string rgba =
        test_support::Run(
            {"convert", (fs::path(Setting("TAVRA_E2E_ASSETS")) / "MAINICON.ico").string(), "-depth",
             "8", "rgba:-"},
            CurrentEnv())
            .out;
    ASSERT_EQ(rgba.size(), 32u * 32u * 4);
    int differing = 0;
    for (std::size_t p = 0; p < shown.size(); ++p) {
        const auto byte = [&](std::size_t k) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[p * 4 + k]));
        };
        const std::uint32_t expected =
            byte(3) ? byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2) : 0;
        differing += shown[p] != expected;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(WindowsGame, APressAnArrowAndAKeypadArrowEachMoveATileIntoTheBlank) {
    Image before = h().Capture();
    int blank = BlankOf(h().Board(before));
    ASSERT_GE(blank, 0);
    const int tile = Neighbours(blank).front();
    h().Click({CellCentre(tile)});
    Image after = AfterChange(h(), before);
    ExpectOnlySwapped(h(), before, after, tile, blank);
    EXPECT_TRUE(Eventually([&] {
        return h().Pixels(h().Capture(), kTimePanel) != h().Pixels(before, kTimePanel);
    })) << "the clock did not start";

    // The blank is now at `tile`; an arrow moves the tile beyond it towards it, and so does an
    // arrow of the keypad (Num Lock off).
    blank = tile;
    struct Arrow {
        const char* key;
        int dc, dr;
    };
    for (const char* prefix : {"", "KP_"}) {
        bool moved = false;
        for (const Arrow arrow : {Arrow{"Left", 1, 0}, Arrow{"Right", -1, 0}, Arrow{"Up", 0, 1},
                                  Arrow{"Down", 0, -1}}) {
            const int col = blank % 4 + arrow.dc, row = blank / 4 + arrow.dr;
            if (col < 0 || col > 3 || row < 0 || row > 3) continue;
            const std::string key = std::string(prefix) + arrow.key;
            SCOPED_TRACE(key);
            before = h().Capture();
            h().Key(h().main.id, key);
            const int from = blank + arrow.dc + 4 * arrow.dr;
            ExpectOnlySwapped(h(), before, AfterChange(h(), before), from, blank);
            blank = from;
            moved = true;
            break;
        }
        ASSERT_TRUE(moved) << "no arrow has a tile to move";
    }
}

// Dragging the caption runs the system's move loop until the button is released; the game's
// timer keeps ticking meanwhile, as the system's own timers do.
TEST_F(WindowsGame, TheClockRunsOnWhileTheWindowIsDraggedByItsCaption) {
    const Image before = h().Capture();
    const int blank = BlankOf(h().Board(before));
    ASSERT_GE(blank, 0);
    h().Click({CellCentre(Neighbours(blank).front())});  // the clock runs from the first move
    ASSERT_TRUE(Eventually([&] {
        return h().Pixels(h().Capture(), kTimePanel) != h().Pixels(before, kTimePanel);
    })) << "the clock did not start";

    const int x = h().client.x + 300, y = h().client.y - h().client.caption / 2;
    h().Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1",
              "mousemove", std::to_string(x + 6), std::to_string(y + 4)});
    ASSERT_TRUE(h().Relocate());
    // The window repaints where it went first; only a later change is the clock's.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const Image held = h().Capture();
    const bool ticked = Eventually(
        [&] { return h().Pixels(h().Capture(), kTimePanel) != h().Pixels(held, kTimePanel); }, 3);
    h().Tool({"xdotool", "mouseup", "1"});
    EXPECT_TRUE(ticked) << "the clock stood still while the caption was held";
    ASSERT_TRUE(h().Relocate());
    EXPECT_EQ(h().main.x, (h().rootWidth - h().main.width) / 2 + 6)
        << "the drag did not move the window";
}

TEST_F(WindowsGame, SolvingTheBoardBringsTheCompletionBox) {
    const Image start = h().Capture();
    const auto pattern = h().Pattern(start);
    int last = -1;
    ASSERT_TRUE(PlayToTheLastPress(h(), start, last));
    h().Click({CellCentre(last)});

    std::vector<Window> boxes;
    ASSERT_TRUE(Eventually([&] { return !(boxes = h().OtherWindows("Tavra")).empty(); }))
        << "no completion box";
    EXPECT_EQ(boxes.size(), 1u);
    // Centred over the main window.
    const Window& box = boxes.front();
    EXPECT_LE(std::abs((box.x + box.width / 2) - (h().main.x + h().main.width / 2)), 2);
    EXPECT_LE(std::abs((box.y + box.height / 2) - (h().main.y + h().main.height / 2)), 2);
    ExpectReturnEndsTheCompletion(h(), box.id, pattern);
}

TEST_F(WindowsGame, TheHelpPanelOpensAndItsLinkOpensThePageBesideTheGame) {
    const Image closed = h().Capture();
    ASSERT_LT(PanelShare(closed), 0.01);
    h().Click(kHelpButton);
    ASSERT_TRUE(Eventually([&] { return PanelShare(h().Capture()) > 0.5; }))
        << "the help panel did not open";
    fs::remove(h().openerLog);
    h().Click({{kHelpLink.x + 40, kHelpLink.cy()}});
    ASSERT_TRUE(Eventually(
        [&] {
            const std::string log = ReadFile(h().openerLog);
            return std::count(log.begin(), log.end(), '\n') >= 2;
        },
        60))
        << "the opener was not run";
    // Wine's browser hands the page to the desktop's opener as a file:// address.
    const std::string log = ReadFile(h().openerLog);
    ASSERT_EQ(log.substr(0, 2), "1\n") << "one argument: " << log;
    const std::string address = log.substr(2, log.size() - 3);
    EXPECT_TRUE(NamesTheHelpPage(address));
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(FileOfAddress(address),
                               fs::path(Setting("TAVRA_WINDOWS_GAME")).parent_path() / "help.html",
                               error))
        << address << " is not the page beside the game, which was started in "
        << WineLauncher::StartFolder();
    h().Click(kHelpOk);
    ASSERT_TRUE(Eventually([&] { return PanelShare(h().Capture()) < 0.01; }))
        << "OK did not close the panel";
    EXPECT_TRUE(h().Windows("Error").empty()) << "an opened link brought up an error";
}

// Context switches of all the game's threads so far: each is a wake-up.
long WakeUps(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    long n = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::istringstream status(ReadFile(task.path() / "status"));
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                n += std::atol(line.c_str() + line.find(':') + 1);
    }
    return n;
}

// The game asks the system to watch for the pointer leaving its window only while the pointer is
// on a flat button, whose border shows only under the pointer; Wine watches by polling the
// pointer many times a second. Resting over the board, the game sleeps as with the pointer
// elsewhere; a flat button left by a jump out of the window still loses its border.
TEST_F(WindowsGame, ThePointerRestingOverTheBoardWakesNothingAndAButtonLeftLosesItsBorder) {
    const auto moveTo = [&](int x, int y) {
        h().Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    };
    // Wake-ups in two seconds with the pointer resting at a screen point, once it has settled.
    const auto restingAt = [&](int x, int y) {
        moveTo(x, y);
        moveTo(x + 1, y + 1);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = WakeUps(h().gamePid);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return WakeUps(h().gamePid) - before;
    };
    const long outside = restingAt(2, 2);
    const auto [cellX, cellY] = CellCentre(5);
    const long overTheBoard = restingAt(h().client.x + cellX, h().client.y + cellY);
    // The clock's second, if it runs, wakes the game either way.
    EXPECT_LE(overTheBoard, outside + 4)
        << overTheBoard << " wake-ups in 2 s with the pointer over the board, " << outside
        << " with it outside the window";

    const std::string plain = h().Pixels(h().Capture(), kHelpButton);
    moveTo(h().client.x + kHelpButton.cx(), h().client.y + kHelpButton.cy());
    moveTo(h().client.x + kHelpButton.cx() + 1, h().client.y + kHelpButton.cy());
    ASSERT_TRUE(Eventually([&] { return h().Pixels(h().Capture(), kHelpButton) != plain; }))
        << "the flat button shows no border under the pointer";
    moveTo(2, 2);  // out of the window in one jump
    EXPECT_TRUE(Eventually([&] { return h().Pixels(h().Capture(), kHelpButton) == plain; }))
        << "the flat button kept its border after the pointer left the window";
}

TEST_F(WindowsGame, CloseEndsTheGameWithStatusZero) {
    h().Click(kClose);
    const auto status = AwaitExit(h().gamePid, 30);
    ASSERT_TRUE(status) << "still running";
    h().gamePid = 0;
    EXPECT_EQ(*status, 0) << ReadFile(h().stderrFile);
}

}  // namespace
}  // namespace wine_e2e
