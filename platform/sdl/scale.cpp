// Integer window scale from the desktop's settings, and the frame blown up by whole pixels.
#include "platform/sdl/scale.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"

namespace platform::sdl {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

int ChooseScale(const ScaleSettings& settings, int layoutWidth, int layoutHeight, int usableWidth,
                int usableHeight) {
    int desktop = 1;
    int gdk = 0;
    if (settings.gdkScale) {
        const std::string_view text = Trim(*settings.gdkScale);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), gdk);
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
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value(Trim(line.substr(colon + 1)));
        char* parsed = nullptr;
        const double number = std::strtod(value.c_str(), &parsed);
        // The last entry wins, as in Xlib's own database.
        if (!value.empty() && parsed == value.c_str() + value.size() && number > 0) dpi = number;
    }
    return dpi;
}

void ScaleFrame(FrameView frame, Rect changed, int scale, std::uint32_t* dest, int destPitch) {
    const Rect part = common::ClipToFrame(changed, frame.width, frame.height);
    if (common::IsEmpty(part) || scale < 1) return;
    const int left = part.x, top = part.y, right = part.x + part.width,
              bottom = part.y + part.height;
    const std::size_t rowBytes =
        static_cast<std::size_t>(right - left) * scale * sizeof(std::uint32_t);
    auto* base = reinterpret_cast<unsigned char*>(dest);
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* source = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
        auto* first = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                  scale * destPitch) +
                      static_cast<std::ptrdiff_t>(left) * scale;
        std::uint32_t* out = first;
        for (int x = left; x < right; ++x) {
            const std::uint32_t pixel = source[x];
            for (int i = 0; i < scale; ++i) *out++ = pixel;
        }
        // The other rows of the block are copies of the first.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(reinterpret_cast<unsigned char*>(first) +
                            static_cast<std::ptrdiff_t>(i) * destPitch,
                        first, rowBytes);
        }
    }
}

}  // namespace platform::sdl
