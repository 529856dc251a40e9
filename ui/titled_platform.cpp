// The toolkit's own title bars: drawing them into the window's frame and taking their presses.
#include "ui/titled_platform.h"

#include <algorithm>
#include <cstring>

#include "ui/canvas.h"
#include "ui/style_painter.h"

namespace ui {

using platform::Event;
using platform::EventType;
using platform::WindowId;

namespace {
constexpr int kBar = TitleBarLayout::kHeight;
constexpr unsigned kButtons =
    platform::kLeftButton | platform::kRightButton | platform::kMiddleButton;
}  // namespace

// Asks the inner platform for a window one bar taller. The caller's height stays the client
// height, kept in bar.height. A failed open (id 0) records nothing. Only the Main role gets a
// minimise button.
WindowId TitledPlatform::OpenWindow(const platform::WindowRequest& request) {
    platform::WindowRequest taller = request;
    taller.height += kBar;
    const WindowId id = inner_.OpenWindow(taller);
    if (id == 0) return 0;
    Bar& bar = bars_[id];
    bar.title = request.title;
    bar.layout = {request.width, request.role == platform::WindowRole::Main};
    bar.height = request.height;
    return id;
}

void TitledPlatform::DestroyWindow(WindowId id) {
    bars_.erase(id);
    inner_.DestroyWindow(id);
}

// The window's whole frame, bar included: the backend's own buffer where it lends one.
std::uint32_t* TitledPlatform::Whole(WindowId id, Bar& bar) {
    // Uses the backend's buffer only when it is exactly the whole window's size. A fresh buffer
    // marks both the bar and the client for redrawing. Otherwise a private, zero-filled buffer is
    // made once.
    const int width = bar.layout.width, height = bar.height + kBar;
    if (const auto lent = inner_.LendFrame(id);
        lent && lent->width == width && lent->height == height) {
        if (lent->fresh) bar.stale = bar.clientFresh = true;
        return lent->pixels;
    }
    if (bar.own.empty()) bar.own.assign(static_cast<std::size_t>(width) * height, 0);
    return bar.own.data();
}

std::optional<platform::FrameTarget> TitledPlatform::LendFrame(WindowId id) {
    const auto found = bars_.find(id);
    // Windows without a bar pass straight through.
    if (found == bars_.end()) return inner_.LendFrame(id);
    Bar& bar = found->second;
    std::uint32_t* whole = Whole(id, bar);
    // The client target starts kBar rows down with the same row width. Its fresh flag is reported
    // once, then cleared.
    platform::FrameTarget client{whole + static_cast<std::ptrdiff_t>(kBar) * bar.layout.width,
                                 bar.layout.width, bar.height, bar.clientFresh};
    bar.clientFresh = false;
    return client;
}

void TitledPlatform::Present(WindowId id, platform::FrameView frame, platform::Rect changed) {
    const auto found = bars_.find(id);
    if (found == bars_.end()) return inner_.Present(id, frame, changed);
    Bar& bar = found->second;
    const int width = bar.layout.width;
    // A frame of the wrong size or with no pixels is dropped without presenting.
    if (frame.width != width || frame.height != bar.height || !frame.pixels) return;
    std::uint32_t* whole = Whole(id, bar);
    std::uint32_t* client = whole + static_cast<std::ptrdiff_t>(kBar) * width;
    // A caller that drew straight into the lent client area needs no copy. Otherwise only the
    // changed rectangle is copied, clamped to the client: x = -5, width 20 on a width of 100
    // copies columns 0 to 15.
    if (frame.pixels != client) {
        const int left = std::clamp(changed.x, 0, width);
        const int right = std::clamp(changed.x + changed.width, left, width);
        const int top = std::clamp(changed.y, 0, bar.height);
        const int bottom = std::clamp(changed.y + changed.height, top, bar.height);
        for (int y = top; y < bottom; ++y)
            std::memcpy(client + static_cast<std::ptrdiff_t>(y) * width + left,
                        frame.pixels + static_cast<std::ptrdiff_t>(y) * width + left,
                        static_cast<std::size_t>(right - left) * 4);
    }
    bar.clientFresh = false;
    platform::Rect shown{changed.x, changed.y + kBar, changed.width, changed.height};
    // A stale bar is repainted, and the shown area is widened to the full width from row 0 down to
    // the lower of the changed rows and the bar's foot. For example, changed y 10 with height 5
    // gives {0, 0, width, 35}.
    if (bar.stale) {
        TCanvas canvas(whole, width, kBar);
        style::TitleBar(canvas, bar.layout, bar.title, bar.active,
                        bar.pressedOver ? bar.pressed : TitleBarPart::None);
        bar.stale = false;
        const int bottom = shown.y + shown.height;
        shown = {0, 0, width, std::max(bottom, kBar)};
    }
    inner_.Present(id, {whole, width, bar.height + kBar}, shown);
}

// Redraws the bar alone, over the client area as last presented.
void TitledPlatform::ShowBar(WindowId id, Bar& bar) {
    // Re-presents the current client with an empty changed area, so only the bar is redrawn.
    bar.stale = true;
    std::uint32_t* whole = Whole(id, bar);
    if (bar.clientFresh) return;  // nothing presented yet: the first frame brings the bar
    Present(id,
            {whole + static_cast<std::ptrdiff_t>(kBar) * bar.layout.width, bar.layout.width,
             bar.height},
            {0, 0, 0, 0});
}

std::optional<Event> TitledPlatform::WaitEvent(std::optional<std::uint64_t> deadlineMs) {
    for (;;) {
        std::optional<Event> event = inner_.WaitEvent(deadlineMs);
        // Events that Translate swallows are dropped and the wait starts again with the same
        // deadline.
        if (!event) return event;
        const auto found = bars_.find(event->window);
        if (found == bars_.end() || Translate(*event, found->second)) return event;
    }
}

bool TitledPlatform::Translate(Event& e, Bar& bar) {
    // Hit-tested on the window's own coordinates, before the bar's height is taken off.
    const TitleBarPart at = bar.layout.At(e.x, e.y);
    switch (e.type) {
        case EventType::Activated:
        case EventType::Deactivated:
            // The bar is redrawn only when activation actually changes, and the event still
            // reaches the client.
            if (bar.active != (e.type == EventType::Activated)) {
                bar.active = !bar.active;
                ShowBar(e.window, bar);
            }
            return true;
        case EventType::MouseDown:
            // Once a press starts in the client area, every press goes to the client, even one
            // over the bar, until all buttons are up.
            if (bar.clientHeld || (at == TitleBarPart::None && bar.pressed == TitleBarPart::None)) {
                bar.clientHeld = true;
                break;
            }
            // A second press while a bar part is held, or any button but the left one on the bar,
            // is swallowed.
            if (bar.pressed != TitleBarPart::None || e.button != platform::MouseButton::Left)
                return false;
            if (at == TitleBarPart::Caption) {
                // The desktop takes the pointer from here until the button is released.
                inner_.MoveWindow(e.window);
                return false;
            }
            bar.pressed = at;
            bar.pressedOver = true;
            ShowBar(e.window, bar);
            return false;
        case EventType::MouseUp:
            if (bar.pressed != TitleBarPart::None) {
                const TitleBarPart released = bar.pressed;
                bar.pressed = TitleBarPart::None;
                bar.pressedOver = false;
                ShowBar(e.window, bar);
                // A release away from the pressed part cancels it. A release on Close becomes a
                // CloseRequest and is returned without the y shift.
                if (at != released) return false;
                if (released == TitleBarPart::Minimise) {
                    inner_.MinimiseWindow(e.window);
                    return false;
                }
                e = Event{EventType::CloseRequest, e.window};
                return true;
            }
            if (!bar.clientHeld) return false;
            // The client keeps the pointer until the buttons mask in e.shift shows none held.
            if ((e.shift & kButtons) == 0) bar.clientHeld = false;
            break;
        case EventType::MouseMove:
            if (bar.pressed != TitleBarPart::None) {
                if (bar.pressedOver != (at == bar.pressed)) {
                    bar.pressedOver = !bar.pressedOver;
                    ShowBar(e.window, bar);
                }
                return false;
            }
            // Moving onto the bar sends the client one MouseLeave, and later moves over the bar
            // are swallowed. While the client holds the pointer, moves over the bar pass on with a
            // negative y.
            if (!bar.clientHeld && at != TitleBarPart::None) {
                // Onto the bar: for the client, the pointer has left.
                if (bar.overBar) return false;
                bar.overBar = true;
                e = Event{EventType::MouseLeave, e.window};
                return true;
            }
            bar.overBar = false;
            break;
        case EventType::MouseLeave:
            bar.overBar = false;
            // Leaving the window drops the pushed-in look but keeps the press, so coming back over
            // the part and releasing still acts.
            if (bar.pressedOver) {
                bar.pressedOver = false;
                ShowBar(e.window, bar);
            }
            return true;
        default: return true;
    }
    // The client sees its own origin: row 0 of the client area is the row just below the bar.
    e.y -= kBar;
    return true;
}

}  // namespace ui
