// The headless backend, for tests and benchmarks: scripted input, virtual clocks, readable frames,
// and a record of every sound played, address opened and message box shown.
//
// Implements every call of the platform interface, Failure included (Fail makes it fail as a
// lost display would). Lacks: real output of any kind; sounds are recorded by name and bytes,
// never played; the opener's answer is set by the test (openAddressResult).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class HeadlessPlatform : public Platform {
public:
    struct Window {
        WindowRequest request;
        std::vector<std::uint32_t> frame;  // the last presented frame
        Rect lastChanged;                  // the changed rectangle of the last present
        int presents = 0;
        bool open = true;
        Cursor cursor = Cursor::Arrow;
    };
    struct Sound {
        std::string name;
        std::span<const std::uint8_t> wave;
        std::uint64_t atMs;
    };
    struct Dialog {
        WindowId window;
        std::string caption, text;
        bool errorIcon;
        std::uint64_t openedAtMs;
    };

    // --- scripting -------------------------------------------------------------------------
    void Push(const Event& event);
    void PushMouseDown(WindowId window, int x, int y, MouseButton button = MouseButton::Left,
                       unsigned shift = 0);
    void PushMouseUp(WindowId window, int x, int y, MouseButton button = MouseButton::Left);
    void PushClick(WindowId window, int x, int y);  // move, down and up
    void PushKey(WindowId window, int key, unsigned shift = 0);
    // Lets virtual time pass; timers due meanwhile fire in order.
    void PushAdvance(std::uint64_t ms);
    // Presses OK (Return) on the newest open message box when this item is reached.
    void PushPressDialogOk();
    // Runs arbitrary test code when reached (inside whatever loop is waiting).
    void PushCall(std::function<void()> call);
    bool ScriptEmpty() const { return script_.empty(); }
    // When the script runs dry while a message box waits, press its OK (default on).
    bool autoDismissDialogs = true;
    // Fails as a desktop backend does when its display goes: every wait from now on answers
    // Failed, with this reason.
    void Fail(std::string reason) { failure_ = std::move(reason); }

    // --- clocks ----------------------------------------------------------------------------
    void AdvanceMonotonic(std::uint64_t ms) { monotonicMs_ += ms; }
    // The date-time clock moves with the monotonic one unless set, as a wall clock may be.
    void SetDateTime(double days) {
        dateTimeBase_ = days;
        dateTimeAtMs_ = monotonicMs_;
    }

    // --- record ----------------------------------------------------------------------------
    std::vector<Sound> sounds;
    std::vector<std::string> addresses;
    std::vector<Dialog> dialogs;
    bool openAddressResult = true;
    // Where the program's shipped files are, as the start of their addresses.
    std::string shippedFiles = "file:///opt/tavra/";
    // Windows of this role cannot be created: OpenWindow answers 0.
    std::optional<WindowRole> refuseRole;

    const Window* FindWindow(WindowId id) const;
    WindowId MainWindow() const;
    // The newest open dialog window, or 0.
    WindowId OpenDialog() const;
    std::uint32_t PixelAt(WindowId window, int x, int y) const;

    // --- the interface ---------------------------------------------------------------------
    WindowId OpenWindow(const WindowRequest& request) override;
    void DestroyWindow(WindowId window) override;
    void Present(WindowId window, FrameView frame, Rect changed) override;
    void SetCursor(WindowId window, Cursor cursor) override;
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;
    std::uint64_t MonotonicMs() override { return monotonicMs_; }
    double LocalDateTime() override;
    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override;
    bool OpenAddress(const std::string& address) override;
    std::string ShippedFileAddress(const std::string& name) override { return shippedFiles + name; }
    std::string Failure() const override { return failure_; }

private:
    struct Item {
        enum class Kind { Event, Advance, PressOk, Call } kind;
        Event event;
        std::uint64_t ms = 0;
        std::function<void()> call;
    };

    std::deque<Item> script_;
    std::map<WindowId, Window> windows_;
    WindowId nextWindow_ = 1;
    std::uint64_t monotonicMs_ = 1000;
    double dateTimeBase_ = 46000.5;  // an arbitrary noon
    std::uint64_t dateTimeAtMs_ = 1000;
    std::string failure_;
};

}  // namespace platform
