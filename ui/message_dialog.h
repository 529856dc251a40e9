// The modal message box: its own small window with the text, an optional error icon and OK.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/types.h"

namespace ui {

class MessageDialog {
public:
    MessageDialog(platform::Platform& platform, const std::string& caption, const std::string& text,
                  bool errorIcon, platform::WindowId owner);
    ~MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    platform::WindowId Window() const { return window_; }
    bool Done() const { return done_; }
    void Invalidate() { dirty_ = true; }
    void Update();
    void HandleEvent(const platform::Event& event);

    // Laid-out geometry, for painting and tests.
    int Width() const { return width_; }
    int Height() const { return height_; }
    const Bitmap32& Frame() const { return frame_; }

private:
    void Paint();

    platform::Platform& platform_;
    std::vector<std::string> lines_;
    bool errorIcon_;
    TFont font_;
    int width_ = 0, height_ = 0;
    TRect text_;
    TRect ok_;
    Bitmap32 frame_;
    platform::WindowId window_ = 0;
    bool dirty_ = true;
    bool done_ = false;
    bool pressed_ = false;
    bool pointerOnOk_ = false;
};

}  // namespace ui
