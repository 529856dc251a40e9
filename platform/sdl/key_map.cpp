// The SDL key, modifier and button tables.
#include "platform/sdl/key_map.h"

#include "platform/platform.h"

namespace platform::sdl {

// Letters give uppercase ASCII ('a' gives 65), digits give their ASCII ('0' gives 48), and F1 to
// F12 give 112 to 123.
int VirtualKey(SDL_Keycode key, Uint16 mod) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    // SDL names a keypad key the same with Num Lock on or off; only the modifier tells.
    if ((mod & KMOD_NUM) != 0) {
        // With Num Lock on, keypad 1 to 9 give 97 to 105 and keypad 0 gives 96. With it off, they
        // fall through to the switch.
        if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
        if (key == SDLK_KP_0) return 96;
    }
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        // Keypad 5 gets here only with Num Lock off, as do the other keypad digits below.
        case SDLK_KP_5: return 12;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 17;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP:
        // Without Num Lock, keypad keys share a number with the key printed under them: keypad 9
        // is 33, like Page Up.
        case SDLK_KP_9: return 33;
        case SDLK_PAGEDOWN:
        case SDLK_KP_3: return 34;
        case SDLK_END:
        case SDLK_KP_1: return 35;
        case SDLK_HOME:
        case SDLK_KP_7: return 36;
        case SDLK_LEFT:
        case SDLK_KP_4: return 37;
        case SDLK_UP:
        case SDLK_KP_8: return 38;
        case SDLK_RIGHT:
        case SDLK_KP_6: return 39;
        case SDLK_DOWN:
        case SDLK_KP_2: return 40;
        case SDLK_INSERT:
        case SDLK_KP_0: return 45;
        case SDLK_DELETE: return 46;
        // Any key not listed, punctuation included, is 0.
        default: return 0;
    }
}

// SDL's KMOD_SHIFT, KMOD_ALT and KMOD_CTRL each cover both sides, so either key sets the bit.
unsigned ModifierBits(Uint16 mod) {
    unsigned bits = 0;
    if (mod & KMOD_SHIFT) bits |= kShift;
    if (mod & KMOD_ALT) bits |= kAlt;
    if (mod & KMOD_CTRL) bits |= kCtrl;
    return bits;
}

unsigned ButtonBits(Uint32 mask) {
    unsigned bits = 0;
    if (mask & SDL_BUTTON_LMASK) bits |= kLeftButton;
    if (mask & SDL_BUTTON_RMASK) bits |= kRightButton;
    if (mask & SDL_BUTTON_MMASK) bits |= kMiddleButton;
    return bits;
}

std::optional<MouseButton> ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        // Extra buttons (SDL's X1, X2) give nothing.
        default: return std::nullopt;
    }
}

}  // namespace platform::sdl
