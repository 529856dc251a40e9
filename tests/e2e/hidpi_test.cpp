// The game on a 192-dpi X screen: twice the size, every pixel a 2 x 2 block, presses where the
// tiles show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_checks.h"
#include "desktop_session.h"
#include "support/eventually.h"
#include "support/process.h"

namespace e2e {
namespace {

// The parts of the side panel that every new game shows alike: above the pattern's frame, and
// from a pixel below it down (the pattern differs).
constexpr int kSideLeft = designed::kSeparator.left, kSideWidth = kClientWidth - kSideLeft;
constexpr int kBelowPattern = designed::kPatternFrame.top + designed::kPatternFrame.height + 1;
constexpr Rect kStaticAreas[] = {
    {kSideLeft, 0, kSideWidth, designed::kPatternFrame.top},
    {kSideLeft, kBelowPattern, kSideWidth, kClientHeight - kBelowPattern}};

TEST(HiDpi, At192DpiTheWindowIsDoubledInWholePixelsAndPressedWhereItShows) {
    DesktopSession session(2560, 1600);
    if (!session.Require({"xdotool", "xwininfo", "convert", "xrdb"})) {
        if (session.missingTool) GTEST_SKIP() << session.problem;
        FAIL() << session.problem;
    }
    Swatches swatches;
    const char* assets = std::getenv("TAVRA_E2E_ASSETS");
    ASSERT_TRUE(assets && swatches.Load(assets, kBoard.tile)) << "run through ctest";
    ASSERT_TRUE(session.MergeResources("Xft.antialias: 1\nXft.dpi: 192\n")) << session.problem;

    // GDK_SCALE, the user's own choice, wins over the screen's dpi: the 1x picture to compare with.
    ASSERT_NE(session.StartGame({{"GDK_SCALE", "1"}}), 0);
    std::vector<Window> windows;
    ASSERT_TRUE(test_support::Eventually([&] {
        return !(windows = session.Windows("Tavra")).empty();
    })) << session.GameReport();
    EXPECT_EQ(windows[0].width, kClientWidth);
    EXPECT_EQ(windows[0].height, kClientHeight);
    std::optional<Placement> single;
    ASSERT_TRUE(test_support::Eventually(
        [&] { return (single = session.Locate(session.Capture(), 1)).has_value(); }));
    const Image reference = session.Layout(session.Capture(), *single);
    session.EndGame();

    ASSERT_NE(session.StartGame({{"GDK_SCALE", std::nullopt}}), 0);
    ASSERT_TRUE(test_support::Eventually([&] {
        windows = session.Windows("Tavra");
        return !windows.empty() && windows[0].width != kClientWidth;
    })) << session.GameReport();
    const Window& main = windows[0];
    EXPECT_EQ(main.width, 2 * kClientWidth);
    EXPECT_EQ(main.height, 2 * kClientHeight);
    EXPECT_EQ(main.x, (2560 - main.width) / 2);
    EXPECT_EQ(main.y, (1600 - main.height) / 2);
    const std::string hints = session.Tool({"xprop", "-id", main.id, "WM_NORMAL_HINTS"}).out;
    EXPECT_NE(hints.find("program specified maximum size: 1522 by 1124"), std::string::npos)
        << hints;

    std::optional<Placement> doubled;
    ASSERT_TRUE(test_support::Eventually([&] {
        return (doubled = session.Locate(session.Capture(), 2)).has_value();
    })) << "no 2x counter panels on screen";
    EXPECT_EQ(doubled->x, main.x);
    EXPECT_EQ(doubled->y, main.y);
    const Image screen = session.Capture();
    EXPECT_TRUE(session.WholeBlocks(screen, *doubled)) << "a 2 x 2 block holds two colours";
    const Image layout = session.Layout(screen, *doubled);
    for (const Rect& area : kStaticAreas) {
        EXPECT_TRUE(layout.Region(area.x, area.y, area.w, area.h) ==
                    reference.Region(area.x, area.y, area.w, area.h))
            << "the 2x picture scaled down differs from the 1x one in " << area.x << "," << area.y;
    }

    // Presses land on the tile shown under the pointer, at the window's own coordinates.
    EXPECT_TRUE(PressMovesATile(session, *doubled, swatches, [&](int x, int y) {
        session.Tool({"xdotool", "mousemove", "--window", main.id, std::to_string(2 * x),
                      std::to_string(2 * y), "click", "1"});
    }));
    session.ClickAt(doubled->ScreenX(kClose.cx()), doubled->ScreenY(kClose.cy()));
    EXPECT_EQ(session.AwaitGameExit(10), 0)
        << "Close did not end the game; stderr: " << session.GameErrors();
}

}  // namespace
}  // namespace e2e
