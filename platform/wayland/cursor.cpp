// Cursor images from the theme by libXcursor's rules (the theme, its inherited themes, the
// nearest size), as the desktop's other programs find them.
#include "platform/wayland/cursor.h"

#include <X11/Xcursor/Xcursor.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {
namespace {
constexpr int kCursorSize = 24;  // the desktop's usual, where XCURSOR_SIZE says nothing
}  // namespace

std::optional<CursorImage> LoadCursorImage(const std::vector<std::string>& names, int size) {
    // An empty XCURSOR_THEME counts as unset, so libXcursor picks its default theme.
    const char* theme = std::getenv("XCURSOR_THEME");
    // Names are tried in order; the first one the theme has wins, and the later ones are
    // fallbacks.
    for (const std::string& name : names) {
        XcursorImage* image =
            XcursorLibraryLoadImage(name.c_str(), theme && *theme ? theme : nullptr, size);
        if (!image) continue;
        // The pixels are copied, width times height of them, so the libXcursor image can be freed
        // before returning.
        CursorImage out{static_cast<int>(image->width), static_cast<int>(image->height),
                        static_cast<int>(image->xhot), static_cast<int>(image->yhot),
                        std::vector<std::uint32_t>(image->pixels,
                                                   image->pixels + image->width * image->height)};
        XcursorImageDestroy(image);
        return out;
    }
    return std::nullopt;
}

Cursors::~Cursors() {
    for (auto& [key, loaded] : loaded_)
        if (loaded.buffer) wl_buffer_destroy(loaded.buffer);
    if (surface_) wl_surface_destroy(surface_);
}

void Cursors::Show(wl_pointer* pointer, std::uint32_t serial, Cursor cursor, int scale) {
    if (!pointer) return;
    const auto key = std::make_pair(cursor, scale);
    auto found = loaded_.find(key);
    // Each cursor and scale pair is loaded once; a failed load still leaves an entry without a
    // buffer, so that pair is not tried again.
    if (found == loaded_.end()) {
        Loaded& loaded = loaded_[key];
        found = loaded_.find(key);
        const std::vector<std::string> names =
            cursor == Cursor::Hand ? std::vector<std::string>{"pointer", "hand2", "hand1"}
                                   : std::vector<std::string>{"default", "left_ptr", "arrow"};
        const char* sized = std::getenv("XCURSOR_SIZE");
        // An XCURSOR_SIZE that is missing, zero, negative or not a number gives kCursorSize.
        const int base = sized && std::atoi(sized) > 0 ? std::atoi(sized) : kCursorSize;
        // The size is asked for in device pixels: a base of 24 at scale 2 asks for 48.
        const auto image = LoadCursorImage(names, base * scale);
        if (image && loaded.pool.Create(shm_, image->pixels.size() * 4)) {
            std::memcpy(loaded.pool.memory, image->pixels.data(), image->pixels.size() * 4);
            // The image at the output's scale, or the nearest the theme has, shown as it is.
            loaded.scale = std::max(1, std::min(scale, image->width / base));
            loaded.buffer =
                wl_shm_pool_create_buffer(loaded.pool.pool, 0, image->width, image->height,
                                          image->width * 4, WL_SHM_FORMAT_ARGB8888);
            loaded.hotX = image->hotX / loaded.scale;
            loaded.hotY = image->hotY / loaded.scale;
        }
    }
    const Loaded& loaded = found->second;
    if (!loaded.buffer) return;  // no theme: the compositor's cursor stays
    // One surface serves every cursor, created on first use.
    if (!surface_) surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(surface_, loaded.scale);
    wl_surface_attach(surface_, loaded.buffer, 0, 0);
    // The whole surface is damaged, because each attach may bring a different image.
    wl_surface_damage(surface_, 0, 0, INT_MAX, INT_MAX);
    wl_surface_commit(surface_);
    wl_pointer_set_cursor(pointer, serial, surface_, loaded.hotX, loaded.hotY);
}

}  // namespace platform::wayland
