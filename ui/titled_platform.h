// The platform as the toolkit sees it where the desktop draws no title bars: every window gets
// the toolkit's own title bar above its client area, and its presses move, minimise or close it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/title_bar.h"

namespace ui {

// Forms and boxes go on working in their client coordinates: windows are opened taller by the
// bar, frames are presented below it, and pointer events come shifted by it; the bar's own
// presses never reach them.
class TitledPlatform final : public platform::Platform {
public:
    explicit TitledPlatform(platform::Platform& inner) : inner_(inner) {}

    platform::WindowId OpenWindow(const platform::WindowRequest& request) override;
    void DestroyWindow(platform::WindowId window) override;
    void Present(platform::WindowId window, platform::FrameView frame,
                 platform::Rect changed) override;
    std::optional<platform::FrameTarget> LendFrame(platform::WindowId window) override;
    void SetCursor(platform::WindowId window, platform::Cursor cursor) override {
        inner_.SetCursor(window, cursor);
    }
    void WatchPointerLeave(platform::WindowId window, bool wanted) override {
        inner_.WatchPointerLeave(window, wanted);
    }
    std::optional<platform::Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override;
    std::uint64_t MonotonicMs() override { return inner_.MonotonicMs(); }
    double LocalDateTime() override { return inner_.LocalDateTime(); }
    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override {
        inner_.PlayWave(name, wave);
    }
    bool OpenAddress(const std::string& address) override { return inner_.OpenAddress(address); }
    std::string ShippedFileAddress(const std::string& name) override {
        return inner_.ShippedFileAddress(name);
    }
    std::string Failure() const override { return inner_.Failure(); }

private:
    struct Bar {
        std::string title;
        TitleBarLayout layout;
        int height = 0;  // of the client area
        bool active = false;
        bool stale = true;        // the bar is not drawn in the window's buffer as it should be
        bool clientFresh = true;  // the client area holds nothing the toolkit drew
        TitleBarPart pressed = TitleBarPart::None;  // a button held down
        bool pressedOver = false;                   // ... with the pointer still on it
        bool clientHeld = false;         // a press began in the client area and is not released yet
        bool overBar = false;            // the pointer is on the bar, out of the client's sight
        std::vector<std::uint32_t> own;  // the whole frame, where the backend lends none
    };

    std::uint32_t* Whole(platform::WindowId id, Bar& bar);
    void ShowBar(platform::WindowId id, Bar& bar);
    // The event as the toolkit should see it; false when the bar took it.
    bool Translate(platform::Event& event, Bar& bar);

    platform::Platform& inner_;
    std::map<platform::WindowId, Bar> bars_;
};

}  // namespace ui
