// Keys from the compositor's keyboard map to the virtual-key numbers the game's handlers know.
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

// The keysym that names a key for the game: on the keypad the one the keyboard state gives
// (`shown`, which follows Num Lock), elsewhere the key's first level in the active layout
// (`base`), so that Shift+1 is still the 1 key and Shift+Tab still Tab.
xkb_keysym_t MappedKeysym(xkb_keysym_t shown, xkb_keysym_t base);

// Virtual-key numbers; 0 for keys the game never sees. The keypad gives digits with Num Lock
// on and, as on the desktop the game comes from, the keys printed under them with it off
// (arrows, Home, End, ...).
int VirtualKey(xkb_keysym_t keysym);

}  // namespace platform::wayland
