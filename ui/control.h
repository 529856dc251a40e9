// Components and controls: ownership, geometry, visibility, painting and mouse entry points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/property.h"
#include "ui/types.h"

namespace ui {

class TWinControl;
class TCustomForm;

// Owns the components created with it as owner; they are destroyed with it.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

private:
    std::vector<std::unique_ptr<TComponent>> owned_;
};

// Creates a component owned by `owner`, like `TImage.Create(Self)`.
template <class T, class... Args>
T* Create(TComponent* owner, Args&&... args) {
    return new T(owner, std::forward<Args>(args)...);  // ownership passes to `owner`
}

class TControl : public TComponent, public PropertyOwner {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    Property<int> Left{this, 0};
    Property<int> Top{this, 0};
    Property<int> Width{this, 0};
    Property<int> Height{this, 0};
    Property<bool> Visible{this, true};
    Property<bool> Enabled{this, true};
    int Tag = 0;
    TCursor Cursor = TCursor::Default;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }

    virtual bool IsWindowed() const { return false; }
    // Visible here and in every parent up to the form.
    bool Showing() const;
    TCustomForm* Form() const;
    // Where the control lies in its form's client area.
    TRect FormBounds() const;
    // Marks the control's area for repainting, and the area it covered when last marked, so
    // that a control that moved or shrank leaves nothing of itself behind.
    void Invalidate();

    virtual void Paint(TCanvas& canvas) = 0;

    // Mouse entry points, in the control's own coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y, bool inside);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // Whether the control looks different while the pointer is on it.
    virtual bool ShowsHover() const { return false; }
    virtual void Click();

    void PropertyChanged() override { Invalidate(); }

private:
    TWinControl* parent_ = nullptr;
    TRect marked_;  // the form area marked by the last Invalidate
};

class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

// A control that holds others: they paint on it (graphic ones first, in creation order, then
// windowed ones) and are hit-tested in the reverse order.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }
    Property<TColor> Color{this, clBtnFace};
    Property<TFont> Font{this, TFont{}};

    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost showing, enabled child under the point (own coordinates), or null.
    TControl* ControlAt(int x, int y) const;
    std::vector<TControl*> PaintOrder() const;

    void PaintChildren(TCanvas& canvas);

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

}  // namespace ui
