// Timer scheduling: enabling or changing the interval restarts the count.
#include "ui/timer.h"

#include "ui/application.h"

namespace ui {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    if (Application != nullptr) {
        Application->AddTimer(this);
        PropertyChanged();
    }
}

TTimer::~TTimer() {
    if (Application != nullptr) Application->RemoveTimer(this);
}

void TTimer::PropertyChanged() {
    if (Application != nullptr && Enabled)
        due_ = Application->MonotonicMs() + static_cast<std::uint64_t>(Interval.get());
}

void TTimer::Fire(std::uint64_t now) {
    // Ticks that fall due together merge into one, like the desktop's timer messages.
    due_ = now + static_cast<std::uint64_t>(Interval.get());
    if (OnTimer) OnTimer(this);
}

}  // namespace ui
