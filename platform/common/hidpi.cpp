// The one HiDPI policy of the desktop backends.
#include "platform/common/hidpi.h"

#include <algorithm>

namespace platform::common {

int ScaleForDpi(double dpi) {
    if (!(dpi >= 192)) return 1;  // also a dpi that is not a number
    return dpi >= 96.0 * kMaxScale ? kMaxScale : static_cast<int>(dpi / 96);
}

int ChooseScale(int desktopScale, int width, int height, int workWidth, int workHeight) {
    int scale = std::clamp(desktopScale, 1, kMaxScale);
    if (workWidth > 0 && workHeight > 0 && width > 0 && height > 0) {
        while (scale > 1 && (width * scale > workWidth || height * scale > workHeight)) --scale;
    }
    return scale;
}

}  // namespace platform::common
