// Scripted events on virtual time: waiting past a deadline consumes scripted time up to it.
#include "platform/headless/headless_platform.h"

#include <algorithm>

#include "platform/common/geometry.h"

namespace platform {

void HeadlessPlatform::Push(const Event& event) {
    Item item{Item::Kind::Event, event, 0, {}};
    script_.push_back(std::move(item));
}

void HeadlessPlatform::PushMouseDown(WindowId window, int x, int y, MouseButton button,
                                     unsigned shift) {
    Event e{EventType::MouseDown, window, x, y, button, 0, shift};
    Push(e);
}

void HeadlessPlatform::PushMouseUp(WindowId window, int x, int y, MouseButton button) {
    Event e{EventType::MouseUp, window, x, y, button, 0, 0};
    Push(e);
}

// The move comes first so the pointer is at (x, y) before the press; all three events are queued
// with no virtual time between them.
void HeadlessPlatform::PushClick(WindowId window, int x, int y) {
    Push(Event{EventType::MouseMove, window, x, y, MouseButton::Left, 0, 0});
    PushMouseDown(window, x, y);
    PushMouseUp(window, x, y);
}

void HeadlessPlatform::PushKey(WindowId window, int key, unsigned shift) {
    Push(Event{EventType::KeyDown, window, 0, 0, MouseButton::Left, key, shift});
}

void HeadlessPlatform::PushAdvance(std::uint64_t ms) {
    script_.push_back(Item{Item::Kind::Advance, {}, ms, {}});
}

void HeadlessPlatform::PushPressDialogOk() {
    script_.push_back(Item{Item::Kind::PressOk, {}, 0, {}});
}

void HeadlessPlatform::PushCall(std::function<void()> call) {
    script_.push_back(Item{Item::Kind::Call, {}, 0, std::move(call)});
}

const HeadlessPlatform::Window* HeadlessPlatform::FindWindow(WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// Scans ids upward, so the lowest-numbered Main window wins. It does not check open, because a
// destroyed window keeps its entry. Returns 0 when none was opened.
WindowId HeadlessPlatform::MainWindow() const {
    for (const auto& [id, window] : windows_)
        if (window.request.role == WindowRole::Main) return id;
    return 0;
}

// Scans ids downward, so the newest dialog still open wins; 0 when every dialog is closed.
WindowId HeadlessPlatform::OpenDialog() const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (it->second.open && it->second.request.role == WindowRole::Dialog) return it->first;
    return 0;
}

// 0xFFFFFFFF answers for an unknown window, a window never presented to, or a point outside the
// requested client size.
std::uint32_t HeadlessPlatform::PixelAt(WindowId window, int x, int y) const {
    const Window* w = FindWindow(window);
    if (w == nullptr || w->frame.empty() || x < 0 || y < 0 || x >= w->request.width ||
        y >= w->request.height)
        return 0xFFFFFFFFu;
    return w->frame[static_cast<std::size_t>(y * w->request.width + x)];
}

// Ids come from a counter starting at 1 and are never reused, so 0 is free to mean refused. A
// dialog is also recorded with the virtual time it opened.
WindowId HeadlessPlatform::OpenWindow(const WindowRequest& request) {
    if (refuseRole == request.role) return 0;
    const WindowId id = nextWindow_++;
    windows_[id] = Window{request, {}, {}, 0, true, Cursor::Arrow};
    if (request.role == WindowRole::Dialog)
        dialogs.push_back(
            {id, request.title, request.dialogText, request.dialogErrorIcon, monotonicMs_});
    return id;
}

// Only marks the window closed: its entry, frame and present count stay readable to the test, and
// Present ignores it from now on.
void HeadlessPlatform::DestroyWindow(WindowId window) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.open = false;
}

void HeadlessPlatform::Present(WindowId window, FrameView frame, Rect changed) {
    auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.open) return;
    // Only the changed rectangle reaches the screen, as on a desktop backend, so a repaint
    // that forgets part of a change shows up as stale pixels here.
    std::vector<std::uint32_t>& shown = it->second.frame;
    // resize keeps the pixels already there, so anything outside `changed` still shows the earlier
    // present; pixels new to the buffer start as 0.
    shown.resize(static_cast<std::size_t>(frame.width * frame.height));
    const Rect part = common::ClipToFrame(changed, frame.width, frame.height);
    for (int y = part.y; y < part.y + part.height; ++y) {
        const auto row = static_cast<std::size_t>(y * frame.width);
        std::copy(frame.pixels + row + part.x, frame.pixels + row + part.x + part.width,
                  shown.begin() + static_cast<std::ptrdiff_t>(row + part.x));
    }
    it->second.lastChanged = changed;
    ++it->second.presents;
}

void HeadlessPlatform::SetCursor(WindowId window, Cursor cursor) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.cursor = cursor;
}

// 86,400,000 ms make a day, so 6 hours of virtual time after SetDateTime adds 0.25 to the base.
double HeadlessPlatform::LocalDateTime() {
    return dateTimeBase_ + static_cast<double>(monotonicMs_ - dateTimeAtMs_) / 86400000.0;
}

void HeadlessPlatform::PlayWave(std::string_view name, std::span<const std::uint8_t> wave) {
    sounds.push_back({std::string(name), wave, monotonicMs_});
}

bool HeadlessPlatform::OpenAddress(const std::string& address) {
    addresses.push_back(address);
    return openAddressResult;
}

std::optional<Event> HeadlessPlatform::WaitEvent(std::optional<std::uint64_t> deadlineMs) {
    // After Fail, every wait answers Failed before the script is looked at.
    if (!failure_.empty()) return Event{EventType::Failed};
    while (true) {
        // Take now at 1000. A deadline of 1000 still lets a scripted event at the front out, as a
        // poll would. A deadline of 999, or any other kind of item at the front, returns nothing
        // so the due timer runs first.
        if (deadlineMs && *deadlineMs <= monotonicMs_) {
            // Due already: a timer comes first, unless the caller is only polling.
            if (script_.empty() || script_.front().kind != Item::Kind::Event ||
                *deadlineMs < monotonicMs_)
                return std::nullopt;
        }
        if (script_.empty()) {
            const WindowId dialog = OpenDialog();
            // 13 is Return, pressed on the newest open dialog. Only when no dialog waits does the
            // end of the script close the main window.
            if (dialog != 0 && autoDismissDialogs)
                return Event{EventType::KeyDown, dialog, 0, 0, MouseButton::Left, 13, 0};
            if (deadlineMs && *deadlineMs <= monotonicMs_) return std::nullopt;
            // Nothing more is scripted: the session ends as if the desktop closed the window.
            return Event{EventType::CloseRequest, MainWindow(), 0, 0, MouseButton::Left, 0, 0};
        }
        Item& item = script_.front();
        switch (item.kind) {
            case Item::Kind::Event: {
                Event e = item.event;
                script_.pop_front();
                return e;
            }
            case Item::Kind::Advance: {
                // Example: now 1000, item 500 ms, deadline 1200. Time stops at 1200 and the item
                // keeps 300 ms. Nothing is returned, so the timer fires, and the next wait spends
                // the rest. A deadline of 1500 uses the item up exactly and pops it.
                const std::uint64_t target = monotonicMs_ + item.ms;
                if (deadlineMs && *deadlineMs <= target) {
                    item.ms = target - *deadlineMs;
                    // max keeps the clock from going back when the deadline is already behind it.
                    monotonicMs_ = std::max(monotonicMs_, *deadlineMs);
                    if (item.ms == 0) script_.pop_front();
                    return std::nullopt;
                }
                monotonicMs_ = target;
                script_.pop_front();
                break;
            }
            case Item::Kind::PressOk: {
                script_.pop_front();
                const WindowId dialog = OpenDialog();
                // With no dialog open, the item is dropped and the loop goes on to the next item.
                if (dialog != 0)
                    return Event{EventType::KeyDown, dialog, 0, 0, MouseButton::Left, 13, 0};
                break;
            }
            case Item::Kind::Call: {
                // The function is moved out and its item popped before it runs, so any items it
                // pushes queue after what remains.
                auto call = std::move(item.call);
                script_.pop_front();
                call();
                // The call may have changed timers: let the loop look again.
                return std::nullopt;
            }
        }
    }
}

}  // namespace platform
