// Where the game's layout lies on a screen at a scale, found by its counter panels, and the
// layout read back from the screen one pixel per scale x scale block.
#pragma once

#include <optional>

#include "screen.h"

namespace e2e {

// Where the game's 761 x 562 layout (its client area) lies on the screen, and how many screen
// pixels a layout pixel takes.
struct Placement {
    int x = 0, y = 0, scale = 1;
    int ScreenX(int layoutX) const { return x + layoutX * scale; }
    int ScreenY(int layoutY) const { return y + layoutY * scale; }
};

// The game's layout on the screen, found by its two dark counter panels at the given scale.
std::optional<Placement> Locate(const Image& screen, int scale);
// The layout's 761 x 562 pixels, one sample from each scale x scale block; invalid when the
// layout is not wholly on the screen.
Image Layout(const Image& screen, const Placement& at);
// True when every block of `scale` x `scale` screen pixels of the layout is one colour.
bool WholeBlocks(const Image& screen, const Placement& at);

}  // namespace e2e
