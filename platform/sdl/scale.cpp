// Integer window scale from the desktop's settings on X11.
#include "platform/sdl/scale.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"

namespace platform::sdl {
namespace {

// Leading spaces and tabs are dropped, and so are trailing ones and a carriage return. Blank text
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// A whole GDK_SCALE of 1 or more wins. Otherwise Xft.dpi gives the desktop scale through
// common::ScaleForDpi; otherwise the scale is 1. The layout and usable sizes then go to
// common::ChooseScale with it.
int ChooseScale(const ScaleSettings& settings, int layoutWidth, int layoutHeight, int usableWidth,
                int usableHeight) {
    int desktop = 1;
    int gdk = 0;
    if (settings.gdkScale) {
        const std::string_view text = Trim(*settings.gdkScale);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), gdk);
        // Trailing text makes the value count as unset: "2.5" stops at the dot, so gdk is 0 and
        // Xft.dpi decides.
        if (error != std::errc{} || end != text.data() + text.size()) gdk = 0;
    }
    if (gdk >= 1) {
        desktop = gdk;
    } else if (settings.xftDpi) {
        desktop = common::ScaleForDpi(*settings.xftDpi);
    }
    return common::ChooseScale(desktop, layoutWidth, layoutHeight, usableWidth, usableHeight);
}

std::optional<double> XftDpi(std::string_view resources) {
    std::optional<double> dpi;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const auto colon = line.find(':');
        // Lines with no colon, or with another key, are skipped; "Xft.dpi: 144" gives 144.
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value(Trim(line.substr(colon + 1)));
        char* parsed = nullptr;
        const double number = std::strtod(value.c_str(), &parsed);
        // The last entry wins, as in Xlib's own database.
        if (!value.empty() && parsed == value.c_str() + value.size() && number > 0) dpi = number;
    }
    return dpi;
}

}  // namespace platform::sdl
