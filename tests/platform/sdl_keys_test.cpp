// The SDL backend's keys: keycodes and modifiers to the game's virtual keys and shift bits, the
// keypad by Num Lock.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/key_map.h"

namespace {

using platform::sdl::ModifierBits;
using platform::sdl::VirtualKey;

// Table test of VirtualKey: each case pairs an SDL keycode and a modifier state with the game's
// virtual key, where 0 means the game drops the key. Keypad digits depend only on KMOD_NUM. With
// it off, they give the navigation codes printed under them, so keypad 4 gives 37, the same as
// Left. With it on, they give 96 plus the digit, so keypad 4 gives 100.
TEST(SdlKeys, KeycodesBecomeTheGamesVirtualKeys) {
    // The `what` text names the case in failure output.
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        int virtualKey;
    };
    // Num Lock alone and no modifier are the states most cases use. Other cases add Shift or Caps
    // Lock to show that those bits leave the chosen key unchanged.
    constexpr Uint16 kNum = KMOD_NUM, kNone = KMOD_NONE;
    const Case cases[] = {
        {"Left", SDLK_LEFT, kNone, 37},
        {"Up", SDLK_UP, kNone, 38},
        {"Right", SDLK_RIGHT, kNone, 39},
        {"Down", SDLK_DOWN, kNone, 40},
        {"Left with Num Lock", SDLK_LEFT, kNum, 37},
        {"Up with Shift", SDLK_UP, KMOD_LSHIFT, 38},
        {"Return", SDLK_RETURN, kNone, 13},
        {"keypad Enter", SDLK_KP_ENTER, kNone, 13},
        {"keypad Enter with Num Lock", SDLK_KP_ENTER, kNum, 13},
        {"Escape", SDLK_ESCAPE, kNone, 27},
        {"Space", SDLK_SPACE, kNone, 32},
        {"Backspace", SDLK_BACKSPACE, kNone, 8},
        {"Tab", SDLK_TAB, kNone, 9},
        {"a", SDLK_a, kNone, 'A'},
        {"z with Shift", SDLK_z, KMOD_RSHIFT, 'Z'},
        {"0", SDLK_0, kNone, '0'},
        {"9", SDLK_9, kNone, '9'},
        {"F1", SDLK_F1, kNone, 112},
        {"F12", SDLK_F12, kNone, 123},
        {"left Shift", SDLK_LSHIFT, kNone, 16},
        {"right Shift", SDLK_RSHIFT, kNone, 16},
        {"left Ctrl", SDLK_LCTRL, kNone, 17},
        {"right Ctrl", SDLK_RCTRL, kNone, 17},
        {"left Alt", SDLK_LALT, kNone, 18},
        {"right Alt", SDLK_RALT, kNone, 18},
        {"Page Up", SDLK_PAGEUP, kNone, 33},
        {"Page Down", SDLK_PAGEDOWN, kNone, 34},
        {"End", SDLK_END, kNone, 35},
        {"Home", SDLK_HOME, kNone, 36},
        {"Insert", SDLK_INSERT, kNone, 45},
        {"Delete", SDLK_DELETE, kNone, 46},
        // The keypad with Num Lock off: the keys printed under the digits.
        {"keypad 0, Num Lock off", SDLK_KP_0, kNone, 45},
        {"keypad 1, Num Lock off", SDLK_KP_1, kNone, 35},
        {"keypad 2, Num Lock off", SDLK_KP_2, kNone, 40},
        {"keypad 3, Num Lock off", SDLK_KP_3, kNone, 34},
        {"keypad 4, Num Lock off", SDLK_KP_4, kNone, 37},
        {"keypad 5, Num Lock off", SDLK_KP_5, kNone, 12},
        {"keypad 6, Num Lock off", SDLK_KP_6, kNone, 39},
        {"keypad 7, Num Lock off", SDLK_KP_7, kNone, 36},
        {"keypad 8, Num Lock off", SDLK_KP_8, kNone, 38},
        {"keypad 9, Num Lock off", SDLK_KP_9, kNone, 33},
        {"keypad 4, Shift held, Num Lock off", SDLK_KP_4, KMOD_SHIFT, 37},
        // ... and on: the digits, which move nothing.
        {"keypad 0, Num Lock on", SDLK_KP_0, kNum, 96},
        {"keypad 1, Num Lock on", SDLK_KP_1, kNum, 97},
        {"keypad 2, Num Lock on", SDLK_KP_2, kNum, 98},
        {"keypad 4, Num Lock on", SDLK_KP_4, kNum, 100},
        {"keypad 5, Num Lock on", SDLK_KP_5, kNum, 101},
        {"keypad 6, Num Lock on", SDLK_KP_6, kNum, 102},
        {"keypad 8, Num Lock on", SDLK_KP_8, kNum, 104},
        {"keypad 9, Num Lock on", SDLK_KP_9, kNum, 105},
        {"keypad 8, Num Lock and Caps Lock on", SDLK_KP_8, KMOD_NUM | KMOD_CAPS, 104},
        // Keys the game never sees.
        {"F13", SDLK_F13, kNone, 0},
        {"Caps Lock", SDLK_CAPSLOCK, kNone, 0},
        {"exclamation mark", SDLK_EXCLAIM, kNone, 0},
        {"keypad period", SDLK_KP_PERIOD, kNone, 0},
        {"unknown", SDLK_UNKNOWN, kNone, 0},
    };
    // Letters come out upper case whether or not Shift is held ('a' and Shift+'z' give 'A' and
    // 'Z'), and both sides of Shift, Ctrl and Alt share one code each (16, 17, 18).
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the case's description to any failure, since every case fails on
        // the same line of the loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VirtualKey(c.key, c.mod), c.virtualKey);
    }
}

// ModifierBits folds the left and right flag of Shift, Alt and Ctrl into one game bit each. Lock
// keys, Mode and GUI add no bit. So Right Shift with Num Lock still gives only kShift, and
// Ctrl+Alt+Shift across both sides gives all three bits.
TEST(SdlKeys, ShiftAltAndCtrlOfEitherSideBecomeShiftBits) {
    using platform::kAlt;
    using platform::kCtrl;
    using platform::kShift;
    // `bits` is compared against the unsigned result of ModifierBits.
    struct Case {
        const char* what;
        Uint16 mod;
        unsigned bits;
    };
    const Case cases[] = {
        {"none", KMOD_NONE, 0},
        {"left Shift", KMOD_LSHIFT, kShift},
        {"right Shift", KMOD_RSHIFT, kShift},
        {"both Shifts", KMOD_LSHIFT | KMOD_RSHIFT, kShift},
        {"left Alt", KMOD_LALT, kAlt},
        {"right Alt", KMOD_RALT, kAlt},
        {"left Ctrl", KMOD_LCTRL, kCtrl},
        {"right Ctrl", KMOD_RCTRL, kCtrl},
        {"Ctrl+Alt+Shift", KMOD_LCTRL | KMOD_RALT | KMOD_LSHIFT, kShift | kAlt | kCtrl},
        {"Num Lock", KMOD_NUM, 0},
        {"Caps Lock", KMOD_CAPS, 0},
        {"AltGr (Mode)", KMOD_MODE, 0},
        {"GUI", KMOD_LGUI, 0},
        {"Shift with Num Lock", KMOD_RSHIFT | KMOD_NUM, kShift},
    };
    // Each case is checked on its own, so one wrong mapping does not hide the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ModifierBits(c.mod), c.bits);
    }
}

// Buttons held during a move or a key, and the button of a press; the extra buttons (X1, X2) are
// not the game's.
TEST(SdlKeys, MouseButtonsBecomeTheGamesButtonsAndBits) {
    using platform::MouseButton;
    // ButtonBits turns SDL's mask of held buttons into the game's button bits, and an empty mask
    // gives no bits.
    EXPECT_EQ(platform::sdl::ButtonBits(0), 0u);
    EXPECT_EQ(platform::sdl::ButtonBits(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK),
              platform::kLeftButton | platform::kMiddleButton);
    // X1 adds nothing to the result: RMASK together with X1MASK yields only kRightButton.
    EXPECT_EQ(platform::sdl::ButtonBits(SDL_BUTTON_RMASK | SDL_BUTTON_X1MASK),
              platform::kRightButton);
    // ButtonOf returns an optional. The left, middle and right buttons each map to a MouseButton,
    // and X1 maps to no value at all.
    EXPECT_EQ(platform::sdl::ButtonOf(SDL_BUTTON_LEFT), MouseButton::Left);
    EXPECT_EQ(platform::sdl::ButtonOf(SDL_BUTTON_MIDDLE), MouseButton::Middle);
    EXPECT_EQ(platform::sdl::ButtonOf(SDL_BUTTON_RIGHT), MouseButton::Right);
    EXPECT_EQ(platform::sdl::ButtonOf(SDL_BUTTON_X1), std::nullopt);
}

}  // namespace
