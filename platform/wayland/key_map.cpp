// The keysym-to-virtual-key table.
#include "platform/wayland/key_map.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace platform::wayland {

xkb_keysym_t MappedKeysym(xkb_keysym_t shown, xkb_keysym_t base) {
    // Keypad keysyms keep the shown one, so Num Lock decides between a digit and an arrow. A base
    // of NoSymbol, which QueueKey passes when the first level holds other than exactly one keysym,
    // also falls back to shown.
    const bool keypad = shown >= XKB_KEY_KP_Space && shown <= XKB_KEY_KP_9;
    return keypad || base == XKB_KEY_NoSymbol ? shown : base;
}

int VirtualKey(xkb_keysym_t keysym) {
    // Letters of either case give the upper-case character: c and C both give 'C'.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return 'A' + static_cast<int>(keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return 'A' + static_cast<int>(keysym - XKB_KEY_A);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return '0' + static_cast<int>(keysym - XKB_KEY_0);
    // F1 to F12 run from 112 to 123; the keypad digits below run from 96 to 105, apart from the
    // top-row digits.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
        return 112 + static_cast<int>(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return 96 + static_cast<int>(keysym - XKB_KEY_KP_0);
    // Keypad keys with Num Lock off share numbers with their main-keyboard twins, and both Tab
    // keysyms give 9, so Shift+Tab is still Tab.
    switch (keysym) {
        case XKB_KEY_BackSpace: return 8;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab: return 9;
        case XKB_KEY_KP_Begin: return 12;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter: return 13;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: return 16;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: return 17;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_ISO_Level3_Shift: return 18;
        case XKB_KEY_Escape: return 27;
        case XKB_KEY_space: return 32;
        case XKB_KEY_Prior:
        case XKB_KEY_KP_Prior: return 33;
        case XKB_KEY_Next:
        case XKB_KEY_KP_Next: return 34;
        case XKB_KEY_End:
        case XKB_KEY_KP_End: return 35;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home: return 36;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left: return 37;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up: return 38;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right: return 39;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down: return 40;
        case XKB_KEY_Insert:
        case XKB_KEY_KP_Insert: return 45;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete: return 46;
        default: return 0;
    }
}

}  // namespace platform::wayland
