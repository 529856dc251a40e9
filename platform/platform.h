// The platform interface: the only way the widget layer reaches the outside world.
//
// Contracts every backend keeps:
// - Strings (titles, texts, addresses) are UTF-8.
// - Exactly one window has the Main role; dialogs name it (or another dialog) as their owner.
// - A backend keeps the last frame presented to each window and repaints from it by itself
//   whenever the desktop lost the window's contents (uncovered, moved, restored); the
//   toolkit presents again only when something it shows has changed.
// - Calls come from one thread, the user-interface thread, and never wait on the outside
//   world (sound server, desktop opener) for longer than a blink, but for OpenWindow: it may
//   wait for the window manager to show the window, up to a bound of a few seconds (SDL on
//   X11: 5 s for the main window, 1 s for a box), and goes on without it past that.
// - A backend never ends the program on a fault nor writes the program's fatal line: a fault it
//   cannot go on from (the display lost, a window that can no longer be drawn) comes out of
//   WaitEvent as a Failed event, again at every later wait, with its reason in Failure().
//   The one exception: the X server's connection lost under SDL (platform/sdl/x11_errors.cpp).
//   Xlib calls its handler from inside whatever request found the connection gone, deep in SDL,
//   and ends the process itself if the handler returns; no way leads back to the loop. That
//   handler writes the program's line, in the same words and form, and ends with status 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using WindowId = int;  // 0 is never a window

// What the toolkit paints: 32-bit pixels 0x00RRGGBB (the top byte is ignored), rows top to
// bottom, no padding.
struct FrameView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A backend's own buffer for a window's frame, lent so the toolkit paints straight into it
// instead of into a copy: pixels as in FrameView, `width` x `height` of the window's client
// size. `fresh`: the buffer is not the one lent last time and holds nothing yet.
struct FrameTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool fresh = false;
};

// A window icon: 32-bit pixels 0xAARRGGBB, alpha 0 transparent, rows top to bottom.
struct IconView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A rectangle of a window's client area, in layout pixels.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

enum class WindowRole {
    Main,    // the application's window: named in the taskbar, centred on the desktop
    Dialog,  // a message box: modal, centred over its owner, above it
};

struct WindowRequest {
    WindowRole role = WindowRole::Main;
    std::string title;
    int width = 0;  // client size in layout pixels; the window is never resizable
    int height = 0;
    IconView icon;  // optional
    // For dialogs: the window it belongs to, and its message and icon, handed over so that a
    // backend can expose or record them.
    WindowId owner = 0;
    std::string dialogText;
    bool dialogErrorIcon = false;
};

enum class EventType {
    CloseRequest,  // the desktop asks this window to close (window manager, Alt+F4)
    Quit,          // the program must end now (SIGTERM, SIGINT, session end), boxes or not
    MouseDown,
    MouseUp,
    MouseMove,
    MouseLeave,   // the pointer left the window
    KeyDown,      // every auto-repeat included
    OpenFailed,   // an address that OpenAddress handed on could not be opened after all; window 0
    Failed,       // the backend cannot go on (see Failure()); window 0
    Activated,    // the window became the one the desktop shows as active (it has the keyboard)
    Deactivated,  // ... and is no longer
};

enum class MouseButton { Left, Right, Middle };

// Modifier bits, as the game's handlers receive them.
enum ShiftBits : unsigned {
    kShift = 1u << 0,
    kAlt = 1u << 1,
    kCtrl = 1u << 2,
    kLeftButton = 1u << 3,
    kRightButton = 1u << 4,
    kMiddleButton = 1u << 5,
    kDoubleClick = 1u << 6,
};

struct Event {
    EventType type = EventType::CloseRequest;
    WindowId window = 0;  // 0 for Quit, OpenFailed and Failed
    int x = 0, y = 0;     // client coordinates in layout pixels, for mouse events
    MouseButton button = MouseButton::Left;
    int key = 0;  // virtual-key number (37 left, 38 up, 39 right, 40 down, 13 return, 27 escape)
    unsigned shift = 0;  // ShiftBits
};

enum class Cursor { Arrow, Hand };

class Platform {
public:
    virtual ~Platform() = default;

    // Creates and shows a window. Returns 0 when the window cannot be created. May wait for
    // the window manager to show it, up to a bound (see above).
    virtual WindowId OpenWindow(const WindowRequest& request) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    // Shows a frame of the window's client size; only `changed` differs from the frame
    // presented before (a backend may copy and show more). The backend copies what it needs
    // before returning.
    virtual void Present(WindowId window, FrameView frame, Rect changed) = 0;
    // The buffer behind the window, when the backend can show it as it is; painted, it is
    // presented with Present like any frame. Asked again before every paint: the buffer may
    // move or be withdrawn. Nothing by default: the toolkit keeps a frame of its own.
    virtual std::optional<FrameTarget> LendFrame(WindowId) { return std::nullopt; }
    virtual void SetCursor(WindowId window, Cursor cursor) = 0;
    // Whether the toolkit needs to hear, with a MouseLeave, that the pointer left the window:
    // something under the pointer looks different while the pointer is on it. Not needed: a
    // backend may send none. Nothing by default: most backends hear of the leave for free;
    // Win32 asks the system to watch for it, which Wine does by polling the pointer.
    virtual void WatchPointerLeave(WindowId, bool) {}

    // True where the desktop draws no title bars: the toolkit then draws each window's own at the
    // top of the frames it presents (windows are opened that much taller), moves the window
    // with MoveWindow and minimises it with MinimiseWindow. Activated and Deactivated say how
    // to draw it. False by default: the desktop's title bars.
    virtual bool WantsTitleBars() const { return false; }
    // Lets the desktop move the window by the pointer or finger, from the press just delivered.
    virtual void MoveWindow(WindowId) {}
    virtual void MinimiseWindow(WindowId) {}

    // Waits for the next event, but not past deadlineMs on the monotonic clock (none: wait
    // forever). Returns nothing when the deadline passed first.
    virtual std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) = 0;

    // Milliseconds on a clock that never goes back; only differences mean anything.
    virtual std::uint64_t MonotonicMs() = 0;
    // Local date and time as days since 1899-12-30, the time of day as the fraction.
    virtual double LocalDateTime() = 0;

    // Plays a sound asynchronously; a new sound replaces one still playing. `wave` is the whole
    // RIFF WAVE file and `name` its resource name, both from the executable, so the bytes
    // outlive the playback. A backend plays one of the two: the bytes, with the name only a
    // label for records and diagnostics (SDL, Wayland, web, headless), or the executable's
    // resource of that name, ignoring the bytes (Win32, where the bytes are read from that very
    // resource). So the two must be the same sound.
    virtual void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) = 0;

    // Hands an address to the desktop's opener without waiting for it. False when it could
    // not be started or reported a failure.
    virtual bool OpenAddress(const std::string& address) = 0;
    // The address to hand to OpenAddress for a file the program ships beside itself (its help
    // page), by the file's plain name: found from where the program is, never from the current
    // folder, and whether or not the file is there.
    virtual std::string ShippedFileAddress(const std::string& name) = 0;

    // Why the backend cannot go on, in one line, once WaitEvent has answered Failed; empty
    // before. Nothing by default: a backend that never fails.
    virtual std::string Failure() const { return {}; }
};

}  // namespace platform
