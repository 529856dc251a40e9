// SDL's keys, modifiers and mouse buttons to the virtual-key numbers, buttons and shift bits the
// game's handlers know.
#pragma once

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <optional>

#include "platform/platform.h"

namespace platform::sdl {

// Virtual-key numbers; 0 for keys the game never sees. The keypad gives digits with Num Lock
// on and, as on the desktop the game comes from, the keys printed under them with it off
// (arrows, Home, End, ...).
int VirtualKey(SDL_Keycode key, Uint16 mod);

// Shift, Alt and Ctrl, either side, as ShiftBits; Num Lock, Caps Lock and the rest count for
// nothing.
unsigned ModifierBits(Uint16 mod);

// The buttons held in an SDL button mask, as ShiftBits.
unsigned ButtonBits(Uint32 mask);

// The game's button for an SDL button number; none for the extra buttons.
std::optional<MouseButton> ButtonOf(Uint8 button);

}  // namespace platform::sdl
