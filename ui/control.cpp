// Ownership, parenting, painting order and hit-testing of controls.
#include "ui/control.h"

#include <algorithm>

#include "ui/form.h"

namespace ui {

// The owner's list takes ownership through a unique_ptr, so a component with an owner must be
// heap-allocated, as Create does.
TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->owned_.emplace_back(this);
}

TComponent::~TComponent() {
    // Destroy in reverse order of creation, as owned components may refer to earlier ones.
    while (!owned_.empty()) {
        // Popped before it is destroyed, so the list never holds a component while that
        // component's destructor runs.
        std::unique_ptr<TComponent> last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Leaves the parent so its child list keeps no pointer to a destroyed control.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent_ != nullptr) {
        // Marks the old area while the old parent is still set, so the space the control leaves
        // gets repainted.
        Invalidate();
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (TCustomForm* form = parent_->Form()) form->ControlRemoved(this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        // Appended at the end, so it paints after, and is hit-tested before, its earlier siblings
        // of the same kind.
        parent_->controls_.push_back(this);
        Invalidate();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// Walks up through parents; a chain that reaches no form counts as not showing.
bool TControl::Showing() const {
    for (const TControl* c = this; c != nullptr; c = c->parent_) {
        if (!c->Visible) return false;
        if (dynamic_cast<const TCustomForm*>(c) != nullptr) return true;
    }
    return false;
}

TCustomForm* TControl::Form() const {
    for (const TControl* c = this; c != nullptr; c = c->parent_)
        if (auto* form = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(form);
    return nullptr;
}

// The form's own Left and Top are left out. For example, a button at (5,5) in a panel at (10,20)
// lies at (15,25) in the form.
TRect TControl::FormBounds() const {
    TRect r = BoundsRect();
    for (const TControl* c = parent_;
         c != nullptr && dynamic_cast<const TCustomForm*>(c) == nullptr; c = c->parent_)
        r = r.Offset(c->Left, c->Top);
    return r;
}

void TControl::Invalidate() {
    TCustomForm* form = Form();
    if (form == this) {
        form->Invalidate();
        return;
    }
    const TRect now = FormBounds();
    if (form != nullptr) {
        form->InvalidateRect(marked_);
        form->InvalidateRect(now);
    }
    // Updated even with no form, so the next marking covers where the control is now.
    marked_ = now;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState, int, int, bool inside) {
    if (inside && button == TMouseButton::Left) Click();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

TWinControl::~TWinControl() {
    // Iterates a copy because each SetParent erases from `controls_`.
    for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
}

std::vector<TControl*> TWinControl::PaintOrder() const {
    std::vector<TControl*> order;
    for (TControl* c : controls_)
        if (!c->IsWindowed()) order.push_back(c);
    for (TControl* c : controls_)
        if (c->IsWindowed()) order.push_back(c);
    return order;
}

TControl* TWinControl::ControlAt(int x, int y) const {
    std::vector<TControl*> order = PaintOrder();
    // Runs in reverse paint order, so the control drawn last, the topmost, wins.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible && c->Enabled && c->BoundsRect().Contains(x, y)) return c;
    }
    return nullptr;
}

void TWinControl::PaintChildren(TCanvas& canvas) {
    for (TControl* c : PaintOrder()) {
        if (!c->Visible) continue;
        TCanvas child = canvas.Child(c->BoundsRect());
        // Skips a child whose area lies entirely outside the clip.
        if (child.ClipRect().Empty()) continue;  // outside what is being repainted
        c->Paint(child);
    }
}

}  // namespace ui
