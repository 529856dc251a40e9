// The platform interface: the only way the widget layer reaches the outside world.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using WindowId = int;

// 32-bit pixels, 0x00RRGGBB, rows top to bottom, no padding.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct WindowSpec {
    std::string title;
    int width = 0;   // client size in pixels; the window is never resizable
    int height = 0;
    PixelView icon;  // optional; 0xAARRGGBB, alpha 0 is transparent
    // A dialog is a small modal window above its owner (message boxes). The text is the
    // dialog's message, handed over so that a backend can expose or record it.
    bool dialog = false;
    WindowId owner = 0;
    std::string dialogText;
    bool dialogErrorIcon = false;
};

enum class EventType {
    CloseRequest,  // the desktop asks the window to close (window manager, Alt+F4, session end)
    MouseDown,
    MouseUp,
    MouseMove,
    MouseLeave,    // the pointer left the window
    KeyDown,       // every auto-repeat included
    Expose,        // the window's contents were lost and must be presented again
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
    EventType type = EventType::Expose;
    WindowId window = 0;
    int x = 0, y = 0;                 // client coordinates, for mouse events
    MouseButton button = MouseButton::Left;
    int key = 0;                      // virtual-key number (37 left, 38 up, 39 right, 40 down, 13 return, 27 escape)
    unsigned shift = 0;               // ShiftBits
};

enum class Cursor { Arrow, Hand };

class Platform {
public:
    virtual ~Platform() = default;

    // Returns 0 when the window cannot be created.
    virtual WindowId CreateWindow(const WindowSpec& spec) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    virtual void Present(WindowId window, PixelView frame) = 0;
    virtual void SetCursor(WindowId window, Cursor cursor) = 0;

    // Waits for the next event, but not past deadlineMs on the monotonic clock (none: wait
    // forever). Returns nothing when the deadline passed first.
    virtual std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) = 0;

    // Milliseconds on a clock that never goes back; only differences mean anything.
    virtual std::uint64_t MonotonicMs() = 0;
    // Local date and time as days since 1899-12-30, the time of day as the fraction.
    virtual double LocalDateTime() = 0;

    // Plays a whole RIFF WAVE file asynchronously; a new sound replaces one still playing.
    // The name only labels the sound (for records and diagnostics).
    virtual void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) = 0;

    // Hands an address to the desktop's opener without waiting for it. False when it could
    // not be started or reported a failure.
    virtual bool OpenAddress(const std::string& address) = 0;
};

}  // namespace platform
