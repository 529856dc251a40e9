// The seat: the keyboard (its map, modifiers and repeat), the pointer and touch, turned into
// the platform's events for the game's windows.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/common/double_click.h"
#include "platform/platform.h"

namespace platform::wayland {

class Cursors;

// What the seat needs to know of the windows.
class WindowDirectory {
public:
    virtual ~WindowDirectory() = default;
    // The game's window on `surface`; 0 for any other surface.
    virtual WindowId Known(wl_surface* surface) const = 0;
    // A window with a box open over it takes no input, as the box is modal.
    virtual bool Blocked(WindowId window) const = 0;
    virtual Cursor CursorOf(WindowId window) const = 0;
    virtual int Scale() const = 0;
};

class Seat {
public:
    // `cursors` may be null (no pointer images shown).
    Seat(std::deque<Event>& events, const WindowDirectory& windows, Cursors* cursors)
        : events_(events), windows_(windows), cursors_(cursors) {}
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    void Bind(wl_seat* seat);
    void SetCursors(Cursors* cursors) { cursors_ = cursors; }

    // The compositor's listeners, reached here so that tests can call them as it would.
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
    static const wl_touch_listener kTouchListener;
    static const wl_keyboard_listener kKeyboardListener;

    // The serial of the latest press, pointer or touch, for a move the window asks for.
    std::uint32_t PressSerial() const { return pressSerial_; }
    wl_seat* seat() const { return seat_; }
    // When the held key repeats next, if one is held.
    std::optional<std::uint64_t> NextRepeat() const;
    // Repeats the held key if it is due at `nowMs`.
    void Repeat(std::uint64_t nowMs);
    // A window gone: nothing of it stays pointed at, focused or held.
    void Forget(WindowId window);
    // The window's cursor changed.
    void CursorChanged(WindowId window);

private:
    struct KeyRepeat {
        xkb_keycode_t code = 0;
        std::uint64_t next = 0;
    };

    static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void OnPointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                               wl_fixed_t x, wl_fixed_t y);
    static void OnPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface);
    static void OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void OnPointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                                std::uint32_t code, std::uint32_t state);
    static void OnTouchDown(void* data, wl_touch*, std::uint32_t serial, std::uint32_t time,
                            wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y);
    static void OnTouchUp(void* data, wl_touch*, std::uint32_t serial, std::uint32_t time,
                          std::int32_t id);
    static void OnTouchMotion(void* data, wl_touch*, std::uint32_t time, std::int32_t id,
                              wl_fixed_t x, wl_fixed_t y);
    static void OnTouchCancel(void* data, wl_touch*);
    static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                         std::uint32_t size);
    static void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                      std::uint32_t state);

    // A press or release at (x, y) of `window`, from the pointer or a finger; `slop`, the
    // double-click distance of a press.
    void Button(WindowId window, int x, int y, int index, bool down, std::uint32_t time,
                int slop = common::DoubleClickRule::kSlop);
    void QueueMove(WindowId window, int x, int y);
    void QueueKey(xkb_keycode_t code);
    bool EnsureKeymap();
    unsigned Modifiers();

    std::deque<Event>& events_;
    const WindowDirectory& windows_;
    Cursors* cursors_;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_touch* touch_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::uint32_t pressSerial_ = 0;

    WindowId pointerWindow_ = 0;
    std::uint32_t pointerSerial_ = 0;  // of the pointer's entry, for its cursor
    int pointerX_ = 0, pointerY_ = 0;
    unsigned heldButtons_ = 0;
    common::DoubleClickRule doubleClick_;

    // The one finger followed: the first down, until it is up. Others are ignored, as a
    // second mouse would be.
    std::optional<std::int32_t> finger_;
    WindowId fingerWindow_ = 0;
    int touchX_ = 0, touchY_ = 0;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    std::string keymapText_;  // not compiled yet
    struct {
        std::uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
    } mods_;
    WindowId keyboardWindow_ = 0;
    std::int32_t repeatRate_ = 25, repeatDelay_ = 600;
    std::optional<KeyRepeat> repeat_;
};

}  // namespace platform::wayland
