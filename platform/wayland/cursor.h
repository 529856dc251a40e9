// The pointer's images from the desktop's Xcursor theme, loaded one at a time through libXcursor
// and shown on a surface of their own.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/wayland/window.h"

namespace platform::wayland {

struct CursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, as wl_shm's ARGB8888 wants
};

// The image nearest `size` pixels of the first of `names` the theme has (XCURSOR_THEME, else
// the default theme and those it inherits, along XCURSOR_PATH or the usual folders).
std::optional<CursorImage> LoadCursorImage(const std::vector<std::string>& names, int size);

class Cursors {
public:
    Cursors(wl_compositor* compositor, wl_shm* shm) : compositor_(compositor), shm_(shm) {}
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Shows `cursor` for the pointer that entered with `serial`, drawn for outputs of `scale`;
    // where the theme has no such image, the compositor's cursor stays.
    void Show(wl_pointer* pointer, std::uint32_t serial, Cursor cursor, int scale);

private:
    struct Loaded {
        ShmPool pool;
        wl_buffer* buffer = nullptr;
        int hotX = 0, hotY = 0, scale = 1;
    };

    wl_compositor* compositor_;
    wl_shm* shm_;
    wl_surface* surface_ = nullptr;
    std::map<std::pair<Cursor, int>, Loaded> loaded_;  // by cursor and output scale
};

}  // namespace platform::wayland
