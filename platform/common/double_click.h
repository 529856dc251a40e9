// The double-click rule of the backends whose input carries no click count (Wayland, the browser):
// the second press of the same button, soon enough and close enough to the first, is a double
// click; a third press starts a new pair. Neither system tells a desktop-wide setting to a client.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace platform::common {

class DoubleClickRule {
public:
    static constexpr std::uint64_t kTimeMs = 500;  // the desktop's default double-click time
    static constexpr int kSlop = 2;                // half the 4 x 4 pixel double-click area

    // Records a press and says whether it completes a double click.
    bool Press(int window, int button, int x, int y, std::uint64_t atMs) {
        const bool pair = armed_ && window == window_ && button == button_ &&
                          atMs - atMs_ <= kTimeMs && std::abs(x - x_) <= kSlop &&
                          std::abs(y - y_) <= kSlop;
        armed_ = !pair;
        window_ = window;
        button_ = button;
        x_ = x;
        y_ = y;
        atMs_ = atMs;
        return pair;
    }

private:
    bool armed_ = false;
    int window_ = 0, button_ = 0, x_ = 0, y_ = 0;
    std::uint64_t atMs_ = 0;
};

}  // namespace platform::common
