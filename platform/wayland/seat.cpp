// Input from the seat: keys through xkbcommon with the compositor's repeat, pointer presses and
// finger taps through one route, with the shared double-click rule.
#include "platform/wayland/seat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/common/geometry.h"
#include "platform/wayland/cursor.h"
#include "platform/wayland/key_map.h"

namespace platform::wayland {
namespace {

// Milliseconds on the monotonic clock. Repeat times are kept on this clock, so whoever calls
// Repeat must pass a time from the same clock.
std::uint64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

// Surface coordinates are layout pixels: buffer_scale keeps them so at any scale. They come in
// 24.8 fixed point, rounded down to whole pixels, also left of the surface.
int Pixel(wl_fixed_t at) { return common::FloorDiv(at, 256); }

// Index 0, the same slot in heldButtons_ and in Button's table as the left button.
constexpr int kFingerButton = 0;  // a finger presses as the left button does

}  // namespace

const wl_seat_listener Seat::kSeatListener{OnCapabilities, [](void*, wl_seat*, const char*) {}};

// Enter, leave, motion and button are handled; the remaining six entries (scrolling and frame
// events) do nothing.
const wl_pointer_listener Seat::kPointerListener{
    OnPointerEnter,
    OnPointerLeave,
    OnPointerMotion,
    OnPointerButton,
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {}};

const wl_touch_listener Seat::kTouchListener{
    OnTouchDown,
    OnTouchUp,
    OnTouchMotion,
    [](void*, wl_touch*) {},
    OnTouchCancel,
    [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_touch*, std::int32_t, wl_fixed_t) {}};

const wl_keyboard_listener Seat::kKeyboardListener{
    OnKeymap,
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        auto* self = static_cast<Seat*>(data);
        // A 0 from Known means no window of the game's, and QueueKey then drops every key.
        self->keyboardWindow_ = self->windows_.Known(surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        auto* self = static_cast<Seat*>(data);
        self->keyboardWindow_ = 0;
        // A held key stops repeating once the focus leaves, so no keys pile up for an unfocused
        // window.
        self->repeat_.reset();
    },
    OnKey,
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<Seat*>(data);
        // Kept even without a compiled map, so EnsureKeymap can apply the current state when it
        // compiles one later.
        self->mods_ = {depressed, latched, locked, group};
        if (self->xkbState_)
            xkb_state_update_mask(self->xkbState_, depressed, latched, locked, 0, 0, group);
    },
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        auto* self = static_cast<Seat*>(data);
        self->repeatRate_ = rate;
        self->repeatDelay_ = delay;
        // A rate of 0 turns repeat off, so any repeat already running ends here too.
        if (rate <= 0) self->repeat_.reset();
    }};

Seat::~Seat() {
    if (pointer_) wl_pointer_destroy(pointer_);
    if (touch_) wl_touch_destroy(touch_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (xkbState_) xkb_state_unref(xkbState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
}

void Seat::Bind(wl_seat* seat) {
    seat_ = seat;
    wl_seat_add_listener(seat, &kSeatListener, this);
}

std::optional<std::uint64_t> Seat::NextRepeat() const {
    // Gives nothing when no key repeats, so the caller need not wake for a repeat.
    if (!repeat_) return std::nullopt;
    return repeat_->next;
}

void Seat::Repeat(std::uint64_t nowMs) {
    if (!repeat_ || nowMs < repeat_->next) return;
    // At rate 25 the interval is 40 ms: with next at 1000 and now at 1005, next becomes 1040.
    // Called late at 1200, next becomes 1201, so each call queues one key and no burst catches up.
    // A rate above 1000 gives 0 ms, and the +1 still moves next forward.
    const std::uint64_t interval = 1000 / static_cast<std::uint64_t>(std::max(repeatRate_, 1));
    repeat_->next = std::max(repeat_->next + interval, nowMs + 1);
    QueueKey(repeat_->code);
}

void Seat::Forget(WindowId window) {
    if (pointerWindow_ == window) pointerWindow_ = 0;
    if (fingerWindow_ == window) {
        fingerWindow_ = 0;
        // With finger_ cleared, that finger's later motion and up events no longer match and are
        // ignored.
        finger_.reset();
    }
    if (keyboardWindow_ == window) {
        keyboardWindow_ = 0;
        repeat_.reset();
    }
}

void Seat::CursorChanged(WindowId window) {
    // The cursor is set only for the window under the pointer, using the enter serial that
    // wl_pointer_set_cursor requires.
    if (cursors_ && window != 0 && pointerWindow_ == window)
        cursors_->Show(pointer_, pointerSerial_, windows_.CursorOf(window), windows_.Scale());
}

// Capabilities can appear and vanish while the game runs. Each device is created when it first
// appears and destroyed when it goes, together with the state that refers to it.
void Seat::OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<Seat*>(data);
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
    if (pointer && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
    } else if (!pointer && self->pointer_) {
        wl_pointer_destroy(self->pointer_);
        self->pointer_ = nullptr;
        self->pointerWindow_ = 0;
    }
    if (touch && !self->touch_) {
        self->touch_ = wl_seat_get_touch(seat);
        wl_touch_add_listener(self->touch_, &kTouchListener, self);
    } else if (!touch && self->touch_) {
        wl_touch_destroy(self->touch_);
        self->touch_ = nullptr;
        self->finger_.reset();
    }
    if (keyboard && !self->keyboard_) {
        self->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
    } else if (!keyboard && self->keyboard_) {
        wl_keyboard_destroy(self->keyboard_);
        self->keyboard_ = nullptr;
        self->keyboardWindow_ = 0;
        self->repeat_.reset();
    }
}

void Seat::OnPointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                          wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    // The serial is kept for CursorChanged, even when the surface is no known window.
    self->pointerSerial_ = serial;
    self->pointerWindow_ = self->windows_.Known(surface);
    // Over an unknown surface the position is not updated, and QueueMove drops motions until the
    // pointer enters a known window.
    if (self->pointerWindow_ == 0) return;
    self->pointerX_ = Pixel(x);
    self->pointerY_ = Pixel(y);
    self->CursorChanged(self->pointerWindow_);
    self->QueueMove(self->pointerWindow_, self->pointerX_, self->pointerY_);
}

void Seat::OnPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    auto* self = static_cast<Seat*>(data);
    const WindowId left = self->windows_.Known(surface);
    // MouseLeave is pushed without the Blocked check that QueueMove and Button make.
    if (left != 0) self->events_.push_back(Event{EventType::MouseLeave, left});
    if (left == self->pointerWindow_) self->pointerWindow_ = 0;
}

void Seat::OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    self->pointerX_ = Pixel(x);
    self->pointerY_ = Pixel(y);
    self->QueueMove(self->pointerWindow_, self->pointerX_, self->pointerY_);
}

void Seat::OnPointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                           std::uint32_t code, std::uint32_t state) {
    auto* self = static_cast<Seat*>(data);
    int index = -1;
    // Left, right and middle map to the indices of Button's table and of the heldButtons_ bits.
    // Any other button is dropped before it touches the held state.
    switch (code) {
        case BTN_LEFT: index = 0; break;
        case BTN_RIGHT: index = 1; break;
        case BTN_MIDDLE: index = 2; break;
        default: return;
    }
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (down) self->pressSerial_ = serial;
    self->Button(self->pointerWindow_, self->pointerX_, self->pointerY_, index, down, time);
}

void Seat::OnTouchDown(void* data, wl_touch*, std::uint32_t serial, std::uint32_t time,
                       wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    const WindowId window = self->windows_.Known(surface);
    // A second finger while one is down, or a touch on an unknown surface, is ignored entirely.
    if (self->finger_ || window == 0) return;
    self->finger_ = id;
    self->fingerWindow_ = window;
    self->pressSerial_ = serial;
    self->touchX_ = Pixel(x);
    self->touchY_ = Pixel(y);
    // The finger arrives where it presses, as a pointer would move there first.
    self->QueueMove(window, self->touchX_, self->touchY_);
    // Taps use the finger slop of the shared double-click rule in place of the pointer's default.
    self->Button(window, self->touchX_, self->touchY_, kFingerButton, true, time,
                 common::DoubleClickRule::kFingerSlop);
}

void Seat::OnTouchMotion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                         wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    if (self->finger_ != id) return;
    self->touchX_ = Pixel(x);
    self->touchY_ = Pixel(y);
    self->QueueMove(self->fingerWindow_, self->touchX_, self->touchY_);
}

void Seat::OnTouchUp(void* data, wl_touch*, std::uint32_t, std::uint32_t time, std::int32_t id) {
    auto* self = static_cast<Seat*>(data);
    // Lifts of other fingers are ignored. finger_ is cleared before the release goes out, so a new
    // finger can press right away.
    if (self->finger_ != id) return;
    self->finger_.reset();
    self->Button(self->fingerWindow_, self->touchX_, self->touchY_, kFingerButton, false, time);
    // A lifted finger points nowhere: hover looks end with it.
    if (self->fingerWindow_ != 0 && !self->windows_.Blocked(self->fingerWindow_))
        self->events_.push_back(Event{EventType::MouseLeave, self->fingerWindow_});
    self->fingerWindow_ = 0;
}

// The compositor took the touch for itself (a gesture): the press ends where it was.
void Seat::OnTouchCancel(void* data, wl_touch*) {
    auto* self = static_cast<Seat*>(data);
    if (!self->finger_) return;
    OnTouchUp(data, nullptr, 0, 0, *self->finger_);
}

void Seat::Button(WindowId window, int x, int y, int index, bool down, std::uint32_t time,
                  int slop) {
    if (down) {
        // The held bits change before the window check, so Modifiers reports the real button state
        // even when this event is dropped for a blocked or unknown window.
        heldButtons_ |= 1u << index;
    } else {
        heldButtons_ &= ~(1u << index);
    }
    if (window == 0 || windows_.Blocked(window)) return;
    constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle};
    Event event{down ? EventType::MouseDown : EventType::MouseUp, window, x, y, kButtons[index]};
    event.shift = Modifiers();
    // Only presses go to the double-click rule; when it takes a press as the second of a pair,
    // kDoubleClick joins the modifier bits.
    if (down && doubleClick_.Press(window, index, x, y, time, slop)) event.shift |= kDoubleClick;
    events_.push_back(event);
}

void Seat::QueueMove(WindowId window, int x, int y) {
    if (window == 0 || windows_.Blocked(window)) return;
    Event event{EventType::MouseMove, window, x, y};
    event.shift = Modifiers();
    // Only the latest of consecutive moves matters for a redraw.
    if (!events_.empty() && events_.back().type == EventType::MouseMove &&
        events_.back().window == window) {
        events_.back() = event;
        return;
    }
    events_.push_back(event);
}

void Seat::OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                    std::uint32_t size) {
    auto* self = static_cast<Seat*>(data);
    // The descriptor is closed on every path, and a map in another format is dropped.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // Compiled when a key first needs it: the map is some 30 million instructions of parsing,
    // which the first frame need not wait for.
    self->keymapText_.assign(static_cast<const char*>(text),
                             strnlen(static_cast<const char*>(text), size));
    munmap(text, size);
    if (self->xkbState_) xkb_state_unref(self->xkbState_);
    if (self->keymap_) xkb_keymap_unref(self->keymap_);
    // The old map goes at once, so the next key compiles from the new text instead of using a
    // stale layout.
    self->xkbState_ = nullptr;
    self->keymap_ = nullptr;
}

void Seat::OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                 std::uint32_t state) {
    auto* self = static_cast<Seat*>(data);
    if (!self->EnsureKeymap()) return;
    const xkb_keycode_t code = key + 8;  // evdev codes to XKB's
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        self->QueueKey(code);
        // A new press takes over the repeat from any earlier key; releasing a key other than the
        // repeating one leaves the repeat running.
        if (self->repeatRate_ > 0 && xkb_keymap_key_repeats(self->keymap_, code))
            self->repeat_ =
                KeyRepeat{code, NowMs() + static_cast<std::uint64_t>(self->repeatDelay_)};
    } else if (self->repeat_ && self->repeat_->code == code) {
        self->repeat_.reset();
    }
}

// The keyboard map compiled from the compositor's text, with the modifiers as they are now.
bool Seat::EnsureKeymap() {
    if (xkbState_) return true;
    if (keymapText_.empty()) return false;
    if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (xkb_)
        keymap_ =
            xkb_keymap_new_from_buffer(xkb_, keymapText_.data(), keymapText_.size(),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The text is released after one attempt, compiled or not, so a map that fails is not tried
    // again until the compositor sends another. Swapping with an empty string also gives back the
    // capacity.
    std::string().swap(keymapText_);
    if (!keymap_) return false;
    xkbState_ = xkb_state_new(keymap_);
    // Modifiers reported before the compile are applied now, so the first key already sees Shift
    // held.
    if (xkbState_)
        xkb_state_update_mask(xkbState_, mods_.depressed, mods_.latched, mods_.locked, 0, 0,
                              mods_.group);
    return xkbState_ != nullptr;
}

unsigned Seat::Modifiers() {
    // Only shift, alt and control are read from the map, so a state with only locks, such as Num
    // Lock, compiles nothing. The button bits come from heldButtons_ either way.
    unsigned bits = 0;
    // No modifier held or latched needs no map to say so.
    if ((mods_.depressed | mods_.latched) != 0 && EnsureKeymap()) {
        const auto active = [this](const char* name) {
            return xkb_state_mod_name_is_active(xkbState_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (active(XKB_MOD_NAME_SHIFT)) bits |= kShift;
        if (active(XKB_MOD_NAME_ALT)) bits |= kAlt;
        if (active(XKB_MOD_NAME_CTRL)) bits |= kCtrl;
    }
    if (heldButtons_ & (1u << 0)) bits |= kLeftButton;
    if (heldButtons_ & (1u << 1)) bits |= kRightButton;
    if (heldButtons_ & (1u << 2)) bits |= kMiddleButton;
    return bits;
}

void Seat::QueueKey(xkb_keycode_t code) {
    // Nothing goes out without a compiled map, without focus, or while the focused window is
    // blocked; a running repeat stays armed meanwhile.
    if (!xkbState_ || keyboardWindow_ == 0 || windows_.Blocked(keyboardWindow_)) return;
    const xkb_keysym_t shown = xkb_state_key_get_one_sym(xkbState_, code);
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(xkbState_, code);
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms);
    // Shift+Tab gives shown ISO_Left_Tab and base Tab, so the result is Tab's 9. On the keypad
    // with Num Lock on, shown KP_7 wins and gives 103.
    const int key = VirtualKey(MappedKeysym(shown, count == 1 ? syms[0] : XKB_KEY_NoSymbol));
    if (key == 0) return;
    Event event{EventType::KeyDown, keyboardWindow_};
    event.key = key;
    event.shift = Modifiers();
    events_.push_back(event);
}

}  // namespace platform::wayland
