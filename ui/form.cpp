// Form window, painting, mouse routing with capture and hover, and keyboard delivery.
#include "ui/form.h"

#include <algorithm>
#include <optional>

#include <utility>

#include "ui/application.h"

namespace ui {

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    TFont font;
    font.Height = 19;
    Font = font;
}

TCustomForm::~TCustomForm() {
    if (window_ != 0 && Application != nullptr) Application->Platform().DestroyWindow(window_);
}

void TCustomForm::Close() {
    closed_ = true;
    if (window_ != 0 && Application != nullptr) {
        Application->Platform().DestroyWindow(window_);
        window_ = 0;
    }
}

void TCustomForm::Show() {
    Visible = true;
    if (window_ == 0 && !closed_) {
        platform::WindowRequest request;
        request.title = Caption.get();
        request.width = ClientWidth;
        request.height = ClientHeight;
        request.icon = {Icon.pixels.data(), Icon.width, Icon.height};
        window_ = Application->Platform().OpenWindow(request);
        if (window_ == 0) {
            // Without its window the form could never be used nor closed: give up loudly.
            Application->Fail("cannot create the window \"" + Caption.get() + "\"");
            return;
        }
    }
    Invalidate();
    Update();
}

void TCustomForm::InvalidateRect(const TRect& r) {
    if (r.Empty()) return;
    TRect merged = r;
    // Whatever touches the new part joins it; the joined part may now touch others.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = dirty_.begin(); it != dirty_.end(); ++it) {
            if (!merged.Inflate(1).Intersect(*it).Empty()) {
                merged = {std::min(merged.Left, it->Left), std::min(merged.Top, it->Top),
                          std::max(merged.Right, it->Right), std::max(merged.Bottom, it->Bottom)};
                dirty_.erase(it);
                grew = true;
                break;
            }
        }
    }
    dirty_.push_back(merged);
    // Many scattered parts cost more in presents than they save in painting.
    constexpr std::size_t kMostParts = 4;
    if (dirty_.size() > kMostParts) {
        TRect all = dirty_.front();
        for (const TRect& part : dirty_)
            all = {std::min(all.Left, part.Left), std::min(all.Top, part.Top),
                   std::max(all.Right, part.Right), std::max(all.Bottom, part.Bottom)};
        dirty_.assign(1, all);
    }
}

void TCustomForm::PaintTo(Bitmap32& target) {
    if (target.Width() != ClientWidth || target.Height() != ClientHeight)
        target = Bitmap32(ClientWidth, ClientHeight, Bitmap32::Unfilled{});  // painted whole next
    TCanvas canvas(target);
    Paint(canvas);
}

void TCustomForm::Update() {
    if (closed_) return;
    // Painting straight into the backend's buffer spares a second copy of the window.
    std::optional<platform::FrameTarget> lent;
    if (window_ != 0) lent = Application->Platform().LendFrame(window_);
    if (lent && (lent->width != ClientWidth || lent->height != ClientHeight)) lent.reset();
    if (lent) {
        // A new buffer, or one taken up after painting into our own, holds nothing of ours.
        if (lent->fresh || !paintedLent_) Invalidate();
        frame_ = Bitmap32();
        paintedLent_ = true;
    } else if (paintedLent_ || frame_.Width() != ClientWidth || frame_.Height() != ClientHeight) {
        frame_ = Bitmap32(ClientWidth, ClientHeight, Bitmap32::Unfilled{});  // painted whole next
        paintedLent_ = false;
        Invalidate();
    }
    std::uint32_t* const pixels = lent ? lent->pixels : frame_.Data();
    const std::vector<TRect> parts = std::exchange(dirty_, {});
    for (const TRect& part : parts) {
        const TRect area = part.Intersect({0, 0, ClientWidth, ClientHeight});
        if (area.Empty()) continue;
        TCanvas canvas = TCanvas(pixels, ClientWidth, ClientHeight).Clipped(area);
        Paint(canvas);
        if (window_ != 0)
            Application->Platform().Present(window_, {pixels, ClientWidth, ClientHeight},
                                            {area.Left, area.Top, area.Width(), area.Height()});
    }
}

void TCustomForm::Paint(TCanvas& canvas) {
    canvas.FillRect({0, 0, ClientWidth, ClientHeight}, Color);
    if (OnPaint) {
        Canvas = &canvas;
        OnPaint(this);
        Canvas = nullptr;
    }
    PaintChildren(canvas);
}

void TCustomForm::ControlRemoved(TControl* control) {
    if (hover_ == control) hover_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
    if (focused_ == control) focused_ = nullptr;
    if (firstPress_ == control) firstPress_ = nullptr;
}

// The platform's modifier bits pass through as they are.
static_assert(ssShift == platform::kShift && ssAlt == platform::kAlt && ssCtrl == platform::kCtrl &&
              ssLeft == platform::kLeftButton && ssRight == platform::kRightButton &&
              ssMiddle == platform::kMiddleButton && ssDouble == platform::kDoubleClick);

void TCustomForm::CancelMouse() {
    firstPress_ = nullptr;
    // Released without a click: the press that opened a box never gets its release here.
    if (TControl* held = std::exchange(captured_, nullptr))
        held->MouseUp(TMouseButton::Left, 0, -1, -1, false);
    SetHover(nullptr);
}

// The topmost control under a point, descending into windowed containers.
TControl* TCustomForm::Target(int x, int y, int& localX, int& localY) const {
    const TWinControl* container = this;
    localX = x;
    localY = y;
    TControl* found = nullptr;
    while (true) {
        TControl* c = container->ControlAt(localX, localY);
        if (c == nullptr) break;
        found = c;
        localX -= c->Left;
        localY -= c->Top;
        auto* inner = dynamic_cast<TWinControl*>(c);
        if (inner == nullptr) break;
        container = inner;
    }
    return found;
}

void TCustomForm::SetHover(TControl* control) {
    if (hover_ == control) return;
    if (hover_ != nullptr) hover_->MouseLeave();
    hover_ = control;
    if (hover_ != nullptr) hover_->MouseEnter();
    // The leave matters only while the control under the pointer shows it.
    const bool watch = hover_ != nullptr && hover_->ShowsHover();
    if (watch != watchingLeave_ && window_ != 0) {
        watchingLeave_ = watch;
        Application->Platform().WatchPointerLeave(window_, watch);
    }
    const TCursor cursor = hover_ != nullptr ? hover_->Cursor : TCursor::Default;
    if (cursor != cursor_ && window_ != 0) {
        cursor_ = cursor;
        Application->Platform().SetCursor(window_, cursor == TCursor::HandPoint
                                                       ? platform::Cursor::Hand
                                                       : platform::Cursor::Arrow);
    }
}

static TMouseButton ButtonOf(platform::MouseButton b) {
    switch (b) {
        case platform::MouseButton::Right: return TMouseButton::Right;
        case platform::MouseButton::Middle: return TMouseButton::Middle;
        default: return TMouseButton::Left;
    }
}

void TCustomForm::HandleEvent(const platform::Event& e) {
    using platform::EventType;
    int lx = 0, ly = 0;
    switch (e.type) {
        case EventType::CloseRequest: Close(); break;
        case EventType::Quit:  // the application handles these
        case EventType::OpenFailed:
        case EventType::Failed:
        case EventType::Activated:
        case EventType::Deactivated: break;
        case EventType::MouseMove: {
            if (captured_ != nullptr) break;
            TControl* c = Target(e.x, e.y, lx, ly);
            SetHover(c);
            break;
        }
        case EventType::MouseLeave:
            if (captured_ == nullptr) SetHover(nullptr);
            break;
        case EventType::MouseDown: {
            TControl* c = Target(e.x, e.y, lx, ly);
            // The press that completes a double click belongs to the control that took the
            // first press, as a double click on a window goes to that window, even when the
            // first press moved the control from under the pointer.
            if ((e.shift & platform::kDoubleClick) != 0 && firstPress_ != nullptr &&
                firstPress_->Showing() && firstPress_->Enabled) {
                c = firstPress_;
                lx = e.x - c->FormBounds().Left;
                ly = e.y - c->FormBounds().Top;
            }
            firstPress_ = (e.shift & platform::kDoubleClick) != 0 ? nullptr : c;
            SetHover(c);
            if (c == nullptr) {
                TControl::MouseDown(ButtonOf(e.button), e.shift, e.x, e.y);
                break;
            }
            captured_ = c;
            if (c->IsWindowed()) focused_ = c;
            c->MouseDown(ButtonOf(e.button), e.shift, lx, ly);
            break;
        }
        case EventType::MouseUp: {
            TControl* c = captured_;
            captured_ = nullptr;
            if (c == nullptr) break;
            lx = e.x - c->FormBounds().Left;
            ly = e.y - c->FormBounds().Top;
            const bool inside =
                c->Showing() && c->Enabled && lx >= 0 && ly >= 0 && lx < c->Width && ly < c->Height;
            c->MouseUp(ButtonOf(e.button), e.shift, lx, ly, inside);
            TControl* under = Target(e.x, e.y, lx, ly);
            SetHover(under);
            break;
        }
        case EventType::KeyDown: {
            int key = e.key;
            KeyDown(key, e.shift);
            break;
        }
    }
}

void TCustomForm::KeyDown(int& key, TShiftState shift) {
    // The focused control sees its keys first (Space toggles a check box); every key then
    // reaches the form's handler, so the arrow keys work whatever holds the focus.
    if (focused_ != nullptr && focused_->Showing() && focused_->Enabled && key == VK_SPACE)
        focused_->Click();
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

}  // namespace ui
