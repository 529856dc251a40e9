// One cursor read from the desktop's Xcursor theme, without loading the rest of the theme.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {

struct CursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, as wl_shm's ARGB8888 wants
};

// The image nearest `size` pixels of the first of `names` found in the theme (XCURSOR_THEME,
// else "default", then the themes it inherits) along XCURSOR_PATH or the usual folders.
std::optional<CursorImage> LoadCursor(const std::vector<std::string>& names, int size);

// The image of an Xcursor file's bytes nearest `size`; nothing when they are not one.
std::optional<CursorImage> ParseXcursor(const std::string& bytes, int size);

}  // namespace platform::wayland
