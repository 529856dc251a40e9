// Where a test presses a control: where the form put it, never where a test thinks it is.
#pragma once

#include <utility>

#include "ui/control.h"

namespace test_support {

// The middle of a control in its form's client area, through the panels it sits on.
inline std::pair<int, int> MiddleOf(const ui::TControl* control) {
    const ui::TRect r = control->FormBounds();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

}  // namespace test_support
