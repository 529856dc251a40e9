// The Wayland backend's keys: keysyms to the game's virtual keys, the keypad by Num Lock, and
// the cursor images it takes from the theme.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/wayland/key_map.h"
#include "platform/wayland/cursor.h"
#include "support/files.h"

namespace {

using platform::wayland::MappedKeysym;
using platform::wayland::VirtualKey;

// Each case pairs a keysym with the code VirtualKey must return, and 0 marks a key the game
// ignores. Lower- and uppercase letters give the same uppercase character. Shift+Tab's keysym
// gives Tab's code. The keypad's digits get codes of their own, while its navigation keysyms share
// the codes of the dedicated keys.
TEST(WaylandKeys, KeysymsBecomeTheGamesVirtualKeys) {
    struct Case {
        xkb_keysym_t keysym;
        int key;
    };
    const Case cases[] = {
        {XKB_KEY_Left, 37},
        {XKB_KEY_Up, 38},
        {XKB_KEY_Right, 39},
        {XKB_KEY_Down, 40},
        {XKB_KEY_Return, 13},
        {XKB_KEY_KP_Enter, 13},
        {XKB_KEY_Escape, 27},
        {XKB_KEY_space, 32},
        {XKB_KEY_BackSpace, 8},
        {XKB_KEY_Tab, 9},
        {XKB_KEY_ISO_Left_Tab, 9},
        {XKB_KEY_a, 'A'},
        {XKB_KEY_z, 'Z'},
        {XKB_KEY_Q, 'Q'},
        {XKB_KEY_0, '0'},
        {XKB_KEY_9, '9'},
        {XKB_KEY_F1, 112},
        {XKB_KEY_F12, 123},
        {XKB_KEY_Shift_R, 16},
        {XKB_KEY_Control_L, 17},
        {XKB_KEY_Alt_L, 18},
        {XKB_KEY_Prior, 33},
        {XKB_KEY_Next, 34},
        {XKB_KEY_End, 35},
        {XKB_KEY_Home, 36},
        {XKB_KEY_Insert, 45},
        {XKB_KEY_Delete, 46},
        // The keypad with Num Lock on: its digits.
        {XKB_KEY_KP_0, 96},
        {XKB_KEY_KP_1, 97},
        {XKB_KEY_KP_9, 105},
        // ... and off: the keys printed under them.
        {XKB_KEY_KP_Insert, 45},
        {XKB_KEY_KP_End, 35},
        {XKB_KEY_KP_Down, 40},
        {XKB_KEY_KP_Next, 34},
        {XKB_KEY_KP_Left, 37},
        {XKB_KEY_KP_Begin, 12},
        {XKB_KEY_KP_Right, 39},
        {XKB_KEY_KP_Home, 36},
        {XKB_KEY_KP_Up, 38},
        {XKB_KEY_KP_Prior, 33},
        {XKB_KEY_KP_Delete, 46},
        // Keys the game never sees.
        {XKB_KEY_exclam, 0},
        {XKB_KEY_F13, 0},
        {XKB_KEY_Caps_Lock, 0},
        {XKB_KEY_NoSymbol, 0},
    };
    for (const Case& c : cases) {
        // Puts the keysym's number in a failure's message, since one test holds all the cases.
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(VirtualKey(c.keysym), c.key);
    }
}

// MappedKeysym gets the keysym produced under the current modifiers (shown) and the key's
// first-level keysym (base). An ordinary key reports its base, so Shift never changes which key
// the game sees. A keypad key keeps what is shown, so Num Lock picks digit or arrow. A key with no
// base keeps what is shown.
TEST(WaylandKeys, TheKeypadFollowsNumLockAndOtherKeysTheirFirstLevel) {
    struct Case {
        const char* what;
        xkb_keysym_t shown, base, mapped;
    };
    const Case cases[] = {
        {"Shift+1 is the 1 key", XKB_KEY_exclam, XKB_KEY_1, XKB_KEY_1},
        {"Shift+a is the A key", XKB_KEY_A, XKB_KEY_a, XKB_KEY_a},
        {"Shift+Tab is Tab", XKB_KEY_ISO_Left_Tab, XKB_KEY_Tab, XKB_KEY_Tab},
        {"keypad 4 with Num Lock", XKB_KEY_KP_4, XKB_KEY_KP_Left, XKB_KEY_KP_4},
        {"keypad 4 without Num Lock", XKB_KEY_KP_Left, XKB_KEY_KP_Left, XKB_KEY_KP_Left},
        {"a key with no first level", XKB_KEY_Up, XKB_KEY_NoSymbol, XKB_KEY_Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MappedKeysym(c.shown, c.base), c.mapped);
    }
}

// An Xcursor file of square images of the given sizes, each filled with its size as the pixel.
std::string XcursorFile(std::initializer_list<std::uint32_t> sizes) {
    // A 16-byte header ending in the image count comes first, then a 12-byte table entry per
    // image, so the first image begins at 16 + 12 * n. Each image is nine words of header and size
    // * size four-byte pixels, hence the step of `at`: for {24, 48, 32} the images begin at 52,
    // 2392 and 11644.
    std::string bytes;
    // Appends the value's four bytes in the machine's own byte order.
    const auto word = [&bytes](std::uint32_t value) {
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    };
    bytes = "Xcur";
    word(16);
    word(0x10000);
    word(static_cast<std::uint32_t>(sizes.size()));
    std::uint32_t at = 16 + 12 * static_cast<std::uint32_t>(sizes.size());
    for (std::uint32_t size : sizes) {
        word(0xfffd0002);
        word(size);
        word(at);
        at += 36 + size * size * 4;
    }
    for (std::uint32_t size : sizes) {
        // Width and height are both `size` and the hot spot is (size / 4, size / 2), as the cursor
        // test checks; every pixel then holds the size itself.
        for (std::uint32_t value : {36u, 0xfffd0002u, size, 1u, size, size, size / 4, size / 2, 0u})
            word(value);
        for (std::uint32_t i = 0; i < size * size; ++i) word(size);
    }
    return bytes;
}

// A theme folder holding `files` (name and image sizes) as its default theme, found through
// XCURSOR_PATH while it lives.
class CursorTheme {
public:
    // path_ and theme_ are initialised before the body changes either variable.
    explicit CursorTheme(
        std::initializer_list<std::pair<const char*, std::initializer_list<std::uint32_t>>> files)
        : path_("XCURSOR_PATH"), theme_("XCURSOR_THEME") {
        const auto cursors = dir_.path() / "default" / "cursors";
        std::filesystem::create_directories(cursors);
        for (const auto& [name, sizes] : files)
            std::ofstream(cursors / name, std::ios::binary) << XcursorFile(sizes);
        setenv("XCURSOR_PATH", dir_.path().c_str(), 1);
        unsetenv("XCURSOR_THEME");
    }

private:
    // Declared before dir_, so they are built before it and destroyed after it.
    test_support::SavedVariable path_, theme_;
    test_support::TempDir dir_;
};

// Sizes 24, 48 and 32 are on file. 30 gets 32, which is 2 away against 24's 6; 64 gets 48 and 8
// gets 24, the nearest at each end. Each image's pixels hold its own size, so pixels.back() tells
// which image was read.
TEST(WaylandCursor, TakesTheImageNearestTheSizeAsked) {
    const CursorTheme theme{{"left_ptr", {24, 48, 32}}};
    struct Case {
        int asked, got;
    };
    for (const Case c : {Case{24, 24}, Case{48, 48}, Case{30, 32}, Case{64, 48}, Case{8, 24}}) {
        SCOPED_TRACE(c.asked);
        // The first name the theme lacks, the second it has.
        const auto image = platform::wayland::LoadCursorImage({"default", "left_ptr"}, c.asked);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.got);
        EXPECT_EQ(image->height, c.got);
        EXPECT_EQ(image->hotX, c.got / 4);
        EXPECT_EQ(image->hotY, c.got / 2);
        // ASSERT, so a short vector ends the case before back() reads it.
        ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.got * c.got));
        EXPECT_EQ(image->pixels.back(), static_cast<std::uint32_t>(c.got));
    }
}

// The theme has only watch, so neither name asked for is found, and the result is empty rather
// than another cursor from the folder.
TEST(WaylandCursor, NothingWhereTheThemeHasNoneOfTheNames) {
    const CursorTheme theme{{"watch", {24}}};
    EXPECT_FALSE(platform::wayland::LoadCursorImage({"pointer", "hand2"}, 24));
}

}  // namespace
