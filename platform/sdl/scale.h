// HiDPI on X11: the integer scale of the window from the desktop's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace platform::sdl {

// What the desktop says about its scale; nullopt where it says nothing.
struct ScaleSettings {
    std::optional<std::string_view> gdkScale;  // GDK_SCALE, the user's explicit choice
    std::optional<double> xftDpi;              // the X resource Xft.dpi
};

// The desktop's scale on X11 (GDK_SCALE when it is a whole number, else Xft.dpi's), through the
// policy of every backend: at most 3, and made smaller while the scaled window would not fit in
// `usable` (the screen less its panels; a zero size is taken as unknown).
int ChooseScale(const ScaleSettings& settings, int layoutWidth, int layoutHeight, int usableWidth,
                int usableHeight);

// The value of Xft.dpi in an X resource database string (RESOURCE_MANAGER), if it has one.
std::optional<double> XftDpi(std::string_view resources);

}  // namespace platform::sdl
