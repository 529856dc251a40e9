// A repeating timer driven by the application's loop on the monotonic clock.
#pragma once

#include <cstdint>

#include "ui/control.h"

namespace ui {

class TTimer : public TComponent, public PropertyOwner {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    Property<bool> Enabled{this, true};
    Property<int> Interval{this, 1000};
    TNotifyEvent OnTimer;

    // Used by the loop.
    bool Active() const { return Enabled && Interval > 0 && OnTimer != nullptr; }
    std::uint64_t Due() const { return due_; }
    void Fire(std::uint64_t now);

    void PropertyChanged() override;

private:
    std::uint64_t due_ = 0;
};

}  // namespace ui
