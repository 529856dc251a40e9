// Whole-pixel rectangle arithmetic shared by the desktop backends.
#include "platform/common/geometry.h"

#include <algorithm>

namespace platform::common {

// The near edges are rounded down and the far edges up, through FloorDiv of the negated edge:
// device x 3, width 4 at scale 2 gives left 1 and right -FloorDiv(-7, 2) = 4, so layout x 1, width
// 3.
Rect CoveringLayoutRect(Rect device, int scale) {
    // At scale 1 or less, layout and device pixels are the same, as in ToLayoutPixel.
    if (scale <= 1) return device;
    const int left = FloorDiv(device.x, scale), top = FloorDiv(device.y, scale);
    // The far edges rounded up: a device pixel partly inside a layout pixel needs all of it.
    const int right = -FloorDiv(-(device.x + device.width), scale);
    const int bottom = -FloorDiv(-(device.y + device.height), scale);
    return {left, top, right - left, bottom - top};
}

bool IsEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

Rect Union(const Rect& a, const Rect& b) {
    // Only a rectangle with area counts, so the union of two empty ones is {} wherever they lay.
    if (IsEmpty(a)) return IsEmpty(b) ? Rect{} : b;
    if (IsEmpty(b)) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

Rect ClipToFrame(const Rect& r, int width, int height) {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, width), bottom = std::min(r.y + r.height, height);
    // A rectangle wholly outside the frame, or one that was empty, comes back as {}.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

namespace {

// One axis of CentreOver.
int Place(int ownerStart, int ownerSize, int size, int areaStart, int areaSize) {
    // Truncating division: a 41-pixel box over a 100-pixel owner at 0 starts at 29.
    const int centred = ownerStart + (ownerSize - size) / 2;
    // Size 0 is how CentreOver marks an unknown work area.
    if (areaSize <= 0) return centred;
    if (size >= areaSize) return areaStart;
    // For example, area 0..1920, box 800, centred at 1500: clamped to 1120, so the far edge meets
    // the area's.
    return std::clamp(centred, areaStart, areaStart + areaSize - size);
}

}  // namespace

Point CentreOver(const Rect& owner, int width, int height, const Rect& workArea) {
    const bool known = !IsEmpty(workArea);
    return {Place(owner.x, owner.width, width, workArea.x, known ? workArea.width : 0),
            Place(owner.y, owner.height, height, workArea.y, known ? workArea.height : 0)};
}

}  // namespace platform::common
