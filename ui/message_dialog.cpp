// Message box layout, looks and input: OK by click, Return, Space or Escape.
#include "ui/message_dialog.h"

#include <algorithm>

#include "ui/fonts.h"
#include "ui/style_painter.h"

namespace ui {
namespace {
// Layout constants in pixels: the gap around and between the parts, the icon's side, the OK
// button's size and the width at which text wraps.
constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kButtonW = 75, kButtonH = 23;
constexpr int kMaxTextWidth = 420;
}  // namespace

// Lays out before opening the window, because the window's size comes from the layout. The text is
// wrapped at 420 pixels and measured by its widest line. The body is as tall as the text or the
// icon, whichever is taller, and the text is centred vertically in it. For example, with the icon
// and two lines of 13 pixels, textH is 26, bodyH is 32 and textTop is 12 + 3 = 15.
MessageDialog::MessageDialog(platform::Platform& platform, const std::string& caption,
                             const std::string& text, bool errorIcon, platform::WindowId owner)
    : platform_(platform), errorIcon_(errorIcon) {
    font_.Height = 11;
    font_.Color = clWindowText;
    lines_ = WrapText(font_, text, kMaxTextWidth);
    int textW = 0;
    for (const auto& line : lines_) textW = std::max(textW, TextWidth(font_, line));
    const int lineH = LineHeight(font_);
    const int textH = lineH * static_cast<int>(lines_.size());
    const int textLeft = kMargin + (errorIcon_ ? kIcon + kMargin : 0);
    const int bodyH = std::max(textH, errorIcon_ ? kIcon : 0);
    // The widest of three: the text span plus margins and 8 spare pixels, the button with its
    // margins (99), and a floor of 160. With the icon and a 200-pixel text, textLeft is 56, giving
    // 56 + 200 + 12 + 8 = 276.
    width_ = std::max({textLeft + textW + kMargin + 8, kButtonW + 2 * kMargin, 160});
    const int textTop = kMargin + (bodyH - textH) / 2;
    text_ = {textLeft, textTop, textLeft + textW, textTop + textH};
    // With bodyH 32 the button's top is 12 + 32 + 12 + 4 = 60, and the height is 60 + 23 + 12 - 2
    // = 93.
    const int buttonTop = kMargin + bodyH + kMargin + 4;
    ok_ = Bounds((width_ - kButtonW) / 2, buttonTop, kButtonW, kButtonH);
    height_ = buttonTop + kButtonH + kMargin - 2;

    platform::WindowRequest request;
    request.title = caption;
    request.width = width_;
    request.height = height_;
    request.role = platform::WindowRole::Dialog;
    request.owner = owner;
    request.dialogText = text;
    request.dialogErrorIcon = errorIcon;
    window_ = platform_.OpenWindow(request);
    // dirty_ starts true, so this paints the first frame. When OpenWindow gave 0 the frame is
    // still painted but not presented.
    Update();
}

MessageDialog::~MessageDialog() {
    if (window_ != 0) platform_.DestroyWindow(window_);
}

void MessageDialog::Paint() {
    // Each paint rebuilds the whole frame from the face colour, so no earlier state shows through.
    frame_ = Bitmap32(width_, height_, clBtnFace);
    TCanvas c(frame_);
    if (errorIcon_) style::ErrorIcon(c, kMargin, kMargin);
    const int lineH = LineHeight(font_);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        DrawTextLine(c, font_, text_.Left, text_.Top + static_cast<int>(i) * lineH, lines_[i],
                     font_.Color);
    // Drawn pushed in only while the press is held and the pointer is over OK. isDefault adds the
    // black outline and the focus dots.
    style::PushButton(c, ok_, pressed_ && pointerOnOk_, true, "OK", font_);
}

// Repaints and presents the whole frame, but only after Invalidate or input has marked it dirty.
void MessageDialog::Update() {
    if (!dirty_) return;
    dirty_ = false;
    Paint();
    if (window_ != 0)
        platform_.Present(window_, {frame_.Data(), frame_.Width(), frame_.Height()},
                          {0, 0, frame_.Width(), frame_.Height()});
}

// Only updates flags: the caller must call Update to show a change and check Done to close.
void MessageDialog::HandleEvent(const platform::Event& e) {
    using platform::EventType;
    switch (e.type) {
        case EventType::CloseRequest: done_ = true; break;
        case EventType::KeyDown:
            if (e.key == VK_RETURN || e.key == VK_ESCAPE || e.key == VK_SPACE) done_ = true;
            break;
        case EventType::MouseDown:
            // A press counts only with the left button and inside OK.
            if (e.button == platform::MouseButton::Left && ok_.Contains(e.x, e.y)) {
                pressed_ = pointerOnOk_ = true;
                dirty_ = true;
            }
            break;
        case EventType::MouseMove:
            // Repaints only when the held pointer crosses the button's edge, not on every move.
            if (pressed_ && pointerOnOk_ != ok_.Contains(e.x, e.y)) {
                pointerOnOk_ = !pointerOnOk_;
                dirty_ = true;
            }
            break;
        case EventType::MouseUp:
            // A release over OK after a press there finishes the dialog. A release elsewhere
            // cancels, and the frame is redrawn either way.
            if (pressed_ && ok_.Contains(e.x, e.y)) done_ = true;
            pressed_ = false;
            dirty_ = true;
            break;
        case EventType::MouseLeave:
        case EventType::Quit:
        case EventType::OpenFailed:
        case EventType::Failed:
        case EventType::Activated:
        case EventType::Deactivated: break;
    }
}

}  // namespace ui
