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
    // How far the second press may land from the first, each way: a mouse within the desktop's
    // 4 x 4 pixel double-click area around the first press.
    static constexpr int kSlop = 2;
    // A finger's second tap lands some millimetres off the first: 20 CSS pixels (or logical
    // pixels of a Wayland surface) are about 5 mm, a fingertip's width, and still far inside a
    // 140-pixel tile, so a quick tap on the next tile is its own press.
    static constexpr int kFingerSlop = 20;

    // Records a press and says whether it completes a double click; `slop` is the distance
    // allowed for this press, in the same pixels as x and y.
    bool Press(int window, int button, int x, int y, std::uint64_t atMs, int slop = kSlop) {
        const bool pair = armed_ && window == window_ && button == button_ &&
                          atMs - atMs_ <= kTimeMs && std::abs(x - x_) <= slop &&
                          std::abs(y - y_) <= slop;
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
