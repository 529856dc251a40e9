// The form: a top-level window of controls with its own framebuffer, painted only when dirty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media/image.h"
#include "platform/platform.h"
#include "ui/control.h"

namespace ui {

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    Property<std::string> Caption{this, ""};
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool DoubleBuffered = false;  // painting always goes through the back buffer here
    media::Image Icon;

    TNotifyEvent OnCreate;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnPaint;

    // Valid while the form paints (inside OnPaint).
    TCanvas* Canvas = nullptr;

    void Close();
    bool Closed() const { return closed_; }
    // Marks the whole client area, or a part of it (client coordinates), for the next Update.
    void Invalidate() { dirty_.assign(1, kEverything); }
    void InvalidateRect(const TRect& r);
    // What the next Update repaints and presents, one rectangle at a time: marked parts that
    // overlap or touch are merged, and distant ones kept apart (a move's two tiles on the
    // board and the counter on the panel).
    const std::vector<TRect>& DirtyRects() const { return dirty_; }

    // Creates the window on the platform (once) and paints it.
    void Show();
    platform::WindowId Window() const { return window_; }

    // Repaints what changed into the framebuffer, and presents that part, if anything did.
    void Update();
    // The form's own frame; empty while the backend lends its buffer instead.
    const Bitmap32& Frame() const { return frame_; }
    // Paints the whole form into `target` (resized to the client area), dirty or not.
    void PaintTo(Bitmap32& target);

    // Input from the platform for this form's window.
    void HandleEvent(const platform::Event& event);
    // Another window (a modal box) took the mouse: the control holding it lets go without a
    // click and nothing stays hovered, so the pointer is followed afresh when it comes back.
    void CancelMouse();
    TControl* Focused() const { return focused_; }

    void Paint(TCanvas& canvas) override;
    void ControlRemoved(TControl* control);

protected:
    virtual void KeyDown(int& key, TShiftState shift);

private:
    TControl* Target(int x, int y, int& localX, int& localY) const;
    void SetHover(TControl* control);

    platform::WindowId window_ = 0;
    Bitmap32 frame_;  // empty while painting into a buffer the backend lends
    bool paintedLent_ = false;
    static constexpr TRect kEverything{0, 0, 1 << 16,
                                       1 << 16};  // cut to the client area when painted
    std::vector<TRect> dirty_{kEverything};
    bool closed_ = false;
    TControl* hover_ = nullptr;
    TControl* captured_ = nullptr;
    TControl* focused_ = nullptr;
    TControl* firstPress_ = nullptr;  // the control that took the last single press
    TCursor cursor_ = TCursor::Default;
    bool watchingLeave_ = false;  // the platform asked to tell when the pointer leaves
};

using TForm = TCustomForm;

}  // namespace ui
