// Rectangles and points in whole pixels, as every desktop backend handles them: device pixels
// back to layout pixels, a changed rectangle kept to its frame, a box centred over its owner.
#pragma once

#include "platform/platform.h"

namespace platform::common {

// a / b rounded towards minus infinity, for b > 0: -1 / 2 is -1, where C++ gives 0.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-(a + 1)) / b) - 1; }

// A device pixel of a window drawn `scale` times as large, in layout pixels: rounded down, also
// left of or above the window while the mouse is captured. A scale below 1 counts as 1.
constexpr int ToLayoutPixel(int device, int scale) {
    return scale <= 1 ? device : FloorDiv(device, scale);
}

// The layout rectangle that covers every device pixel of `device` at `scale`.
Rect CoveringLayoutRect(Rect device, int scale);

bool IsEmpty(const Rect& r);

// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b);

// The part of `r` inside a frame of width × height at the origin; {} where none is.
Rect ClipToFrame(const Rect& r, int width, int height);

// Where a box of width × height goes: centred over `owner` (for a main window, its display),
// then kept inside `workArea`, each way on its own; a box larger than the work area starts at
// its top or left, so that a caption and the controls nearest it stay on the screen. An empty
// work area (unknown) keeps the centred place.
struct Point {
    int x = 0, y = 0;
};
Point CentreOver(const Rect& owner, int width, int height, const Rect& workArea);

}  // namespace platform::common
