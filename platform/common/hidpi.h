// HiDPI: how many device pixels each way a layout pixel becomes, the same answer on every system.
#pragma once

namespace platform::common {

// Beyond 3× the frames cost more than they give: the layout is small and sharp at 3×.
inline constexpr int kMaxScale = 3;

// The layout is drawn for 96 dpi. From twice that each layout pixel becomes an N × N block, N
// the whole multiple; in between (125-175 %) it stays 1:1, sharp rather than blurred.
int ScaleForDpi(double dpi);

// The scale a window of layout size width × height is drawn at, from the scale the desktop asks
// for: at least 1, at most kMaxScale, and made smaller while the scaled window would not fit in
// the work area (the screen less its panels). A zero size is taken as unknown: where the
// window's size on the screen does not grow with the scale (Wayland, a browser) there is
// nothing to fit.
int ChooseScale(int desktopScale, int width, int height, int workWidth, int workHeight);

}  // namespace platform::common
