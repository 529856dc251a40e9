// The display decision from the environment, the HiDPI scale from the desktop's settings, and
// the frame drawn as whole-pixel blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/scale_frame.h"
#include "platform/display_choice.h"
#include "platform/sdl/scale.h"
#include "test_support.h"

namespace {

using platform::ChooseDisplay;
using platform::DisplayEnvironment;
using platform::common::ScaleFrame;
using platform::sdl::ChooseScale;
using platform::sdl::ScaleSettings;
using platform::sdl::XftDpi;
using test_support::SavedVariable;

// The cases fix the order ChooseDisplay follows. A backend of "wayland" forces native Wayland,
// even over a named driver. A backend of "sdl" keeps SDL's own pick and is never native. An
// unrecognised backend such as "gtk" is ignored. A named video driver wins over detection but is
// not native. Without those, X11 beats a Wayland display.
TEST(DisplayChoice, PrefersX11ThenNativeWaylandAndHonoursANamedDriverOrBackend) {
    // One empty optional stands for every unset variable in the positional DisplayEnvironment
    // initialisers below.
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        DisplayEnvironment environment;
        const char* driver;
        bool native;
    };
    const Case cases[] = {
        {"X11 only", {":0", none, none, none, none}, "x11", false},
        {"XWayland beside Wayland", {":0", "wayland-0", none, none, none}, "x11", false},
        {"Wayland only", {none, "wayland-0", none, none, none}, "wayland", true},
        {"a socket handed over by the compositor", {none, none, "5", none, none}, "wayland", true},
        {"the user's driver over both",
         {":0", "wayland-0", none, "wayland", none},
         "wayland",
         false},
        {"the user's driver with no display",
         {none, none, none, "offscreen", none},
         "offscreen",
         false},
        {"the native backend forced beside X11",
         {":0", "wayland-0", none, none, "wayland"},
         "wayland",
         true},
        {"the native backend forced over a named driver",
         {none, "wayland-0", none, "x11", "wayland"},
         "wayland",
         true},
        {"SDL forced on Wayland only", {none, "wayland-0", none, none, "sdl"}, "wayland", false},
        {"SDL forced on X11", {":0", "wayland-0", none, none, "sdl"}, "x11", false},
        {"an unknown backend counts as none",
         {none, "wayland-0", none, none, "gtk"},
         "wayland",
         true},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's description, since every case runs in the same test.
        SCOPED_TRACE(c.what);
        const auto choice = ChooseDisplay(c.environment);
        EXPECT_EQ(choice.driver, c.driver);
        EXPECT_EQ(choice.nativeWayland, c.native);
        // Every listed combination must produce a driver and no error text.
        EXPECT_TRUE(choice.error.empty());
    }
    // With every field unset, no driver is chosen, and the exact message below is expected.
    const auto nothing = ChooseDisplay({});
    EXPECT_TRUE(nothing.driver.empty());
    EXPECT_EQ(nothing.error,
              "cannot open the display: no X11 or Wayland display (is DISPLAY set?)");
}

// ProcessDisplayEnvironment must turn an empty DISPLAY, SDL_VIDEODRIVER or TAVRA_BACKEND into an
// unset optional. That leaves only WAYLAND_DISPLAY, so the choice becomes native Wayland rather
// than an X11 connection to an empty name.
TEST(DisplayChoice, EmptyVariablesCountAsUnset) {
    // The five SavedVariable objects cover exactly the variables this test changes.
    const SavedVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), socket("WAYLAND_SOCKET"),
        driver("SDL_VIDEODRIVER"), backend("TAVRA_BACKEND");
    setenv("DISPLAY", "", 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    // Unset rather than emptied, so only the three emptied variables test the empty-string rule.
    unsetenv("WAYLAND_SOCKET");
    setenv("SDL_VIDEODRIVER", "", 1);
    setenv("TAVRA_BACKEND", "", 1);
    const DisplayEnvironment environment = platform::ProcessDisplayEnvironment();
    EXPECT_FALSE(environment.display);
    EXPECT_EQ(environment.waylandDisplay, "wayland-1");
    EXPECT_FALSE(environment.videoDriver);
    EXPECT_FALSE(environment.backend);
    EXPECT_EQ(ChooseDisplay(environment).driver, "wayland");
    EXPECT_TRUE(ChooseDisplay(environment).nativeWayland);
}

// A whole-number first value wins and is trimmed of spaces. Otherwise the dpi decides, and with
// neither the scale is 1. The result is capped at 3 and lowered until the 761 x 562 window fits.
// For example, dpi 288 on 2560 x 1440 gives 3, but 2283 x 1686 is too tall, and 1522 x 1124 fits,
// so 2. A 0 x 0 screen skips the fit.
TEST(Scale, FollowsGdkScaleThenXftDpiAndFitsTheScreen) {
    struct Case {
        std::optional<std::string_view> gdk;
        std::optional<double> dpi;
        int usableWidth, usableHeight;
        int scale;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 3840, 2160, 1},
        {std::nullopt, 96, 3840, 2160, 1},
        {std::nullopt, 191.9, 3840, 2160, 1},
        {std::nullopt, 192, 3840, 2160, 2},
        {std::nullopt, 287, 3840, 2160, 2},
        {std::nullopt, 288, 3840, 2160, 3},
        {"2", 96, 3840, 2160, 2},  // the user's explicit choice wins over the dpi
        {"1", 192, 3840, 2160, 1},
        {" 2 ", std::nullopt, 3840, 2160, 2},
        {"9", std::nullopt, 5120, 2880, 3},  // no more than 3
        {"1.5", 192, 3840, 2160, 2},         // not a whole number: the dpi decides
        {"0", std::nullopt, 3840, 2160, 1},
        {"x", std::nullopt, 3840, 2160, 1},
        {std::nullopt, 192, 1366, 768, 1},   // 1522 x 1124 would not fit
        {std::nullopt, 288, 2560, 1440, 2},  // 3x would not fit, 2x does
        {std::nullopt, 192, 0, 0, 2},        // screen size unknown
    };
    for (const Case& c : cases) {
        // Absent values print as "-" and 0, so the trace can still name the case.
        SCOPED_TRACE(std::string(c.gdk.value_or("-")) + " " + std::to_string(c.dpi.value_or(0)) +
                     " " + std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight));
        // 761 x 562 is the window's unscaled size; the last two arguments are the usable screen
        // size.
        EXPECT_EQ(ChooseScale(ScaleSettings{c.gdk, c.dpi}, 761, 562, c.usableWidth, c.usableHeight),
                  c.scale);
    }
}

// Only the exact key Xft.dpi is read: "*dpi" and "Xft.dpiscale" give nothing. Tab or space may
// follow the colon, fractions are kept, a later entry overrides an earlier one, and a non-numeric
// value or empty text gives nullopt.
TEST(Scale, ReadsXftDpiFromTheResourceDatabase) {
    EXPECT_EQ(XftDpi("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_EQ(XftDpi("Xft.dpi: 144.5"), 144.5);
    EXPECT_EQ(XftDpi("Xft.dpi:\t96\nXft.dpi:\t288\n"), 288.0);  // the last entry wins
    EXPECT_EQ(XftDpi("*dpi:\t192\nXft.dpiscale:\t2\n"), std::nullopt);
    EXPECT_EQ(XftDpi("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(XftDpi(""), std::nullopt);
}

// A 3 x 2 frame with distinct pixels, for checking where each block lands.
std::vector<std::uint32_t> SmallFrame() {
    // Row-major, three pixels per row, so source pixel (x, y) is at index y * 3 + x.
    return {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
}

// The changed rectangle {1, 0, 2, 2} covers source columns 1 and 2 of both rows. Each of those
// pixels must become a scale-by-scale block, and column 0 must not be written.
TEST(Scale, DrawsEveryPixelAsABlockOnlyInsideTheChangedRectangle) {
    const auto frame = SmallFrame();
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // The extra pixel on each row makes the pitch differ from the width, so a write that
        // ignores the pitch or runs past the last block is caught.
        const int width = 3 * scale, height = 2 * scale, pitchPixels = width + 1;  // a padded row
        std::vector<std::uint32_t> dest(static_cast<std::size_t>(pitchPixels) * height, 0xDEADBEEF);
        // The pitch is given in bytes, four per 32-bit pixel.
        ScaleFrame({frame.data(), 3, 2}, {1, 0, 2, 2}, scale, dest.data(), pitchPixels * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < pitchPixels; ++x) {
                // Destination columns below scale belong to source column 0, and columns from
                // width onward are padding; both keep the fill. Elsewhere the source pixel is (x /
                // scale, y / scale): at scale 2, destination (3, 1) comes from source (1, 0).
                const std::uint32_t expected =
                    x < scale || x >= width
                        ? 0xDEADBEEF
                        : frame[static_cast<std::size_t>(y / scale * 3 + x / scale)];
                // ASSERT stops at the first wrong pixel instead of reporting the rest of the grid.
                ASSERT_EQ(dest[static_cast<std::size_t>(y * pitchPixels + x)], expected)
                    << x << "," << y;
            }
    }
}

TEST(Scale, ClipsTheChangedRectangleToTheFrame) {
    const auto frame = SmallFrame();
    // Six by four pixels is the 3 x 2 frame at scale 2, with a 24-byte pitch and no padding.
    std::vector<std::uint32_t> dest(6 * 4, 0);
    // A rectangle reaching far past every edge must clip to the whole frame, so both corner blocks
    // get filled.
    ScaleFrame({frame.data(), 3, 2}, {-5, -5, 100, 100}, 2, dest.data(), 6 * 4);
    EXPECT_EQ(dest.front(), frame.front());
    EXPECT_EQ(dest.back(), frame.back());
    std::vector<std::uint32_t> untouched(6 * 4, 7);
    // A rectangle starting at x = 3 lies wholly right of the 3-wide frame, so after clipping
    // nothing may be written.
    ScaleFrame({frame.data(), 3, 2}, {3, 0, 4, 2}, 2, untouched.data(), 6 * 4);
    EXPECT_EQ(untouched, std::vector<std::uint32_t>(6 * 4, 7));
}

}  // namespace
