// A window: its surface in the xdg-shell roles, its frame kept in layout pixels, and the two
// wl_shm buffers it is shown from at the output's scale.
#pragma once

#include <sys/mman.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/platform.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace platform::wayland {

class Connection;

// Shared memory for wl_shm: an anonymous file mapped into the process.
struct ShmPool {
    wl_shm_pool* pool = nullptr;
    void* memory = MAP_FAILED;
    std::size_t size = 0;

    bool Create(wl_shm* shm, std::size_t bytes);
    ShmPool() = default;
    ShmPool(const ShmPool&) = delete;
    ShmPool& operator=(const ShmPool&) = delete;
    ~ShmPool();
};

struct Window;

struct Buffer {
    Window* owner = nullptr;
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor still reads it
    bool blank = true;  // holds no frame yet
    Rect stale;         // changed in the frame since this buffer was last drawn
};

struct FreeDeleter {
    void operator()(std::uint32_t* p) const { std::free(p); }
};

struct Window {
    WindowId id = 0;
    WindowRole role = WindowRole::Main;
    WindowId owner = 0;
    int width = 0, height = 0;  // layout pixels
    int scale = 1;              // device pixels a layout pixel takes each way
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    bool configured = false;
    bool activated = false;       // as the last configure applied it
    bool nextActivated = false;   // as the toplevel's configure tells it, applied by the next
    bool ackUncommitted = false;  // a configure acknowledged that no commit has followed yet
    // The last frame in layout pixels, lent to the toolkit to paint in; zero pages until then.
    std::unique_ptr<std::uint32_t[], FreeDeleter> kept;
    bool lent = false;
    Rect pending;  // changed in `kept` since the last commit
    wl_callback* frameCallback = nullptr;
    std::unique_ptr<ShmPool> pool;
    Buffer buffers[2];
    Cursor cursor = Cursor::Arrow;
    std::deque<Event>* events = nullptr;  // where its close requests and activations go

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();
};

// The window asked for, its role set and its first commit made; it maps with the first buffer
// once configured. Null when it cannot be made. Surface sizes stay in layout pixels at any
// buffer scale.
std::unique_ptr<Window> OpenToplevel(Connection& connection, const WindowRequest& request,
                                     WindowId id, const Window* owner, int scale,
                                     std::deque<Event>& events);

// New buffers at another scale, the whole frame drawn into them at the next flush.
bool Rescale(Window& window, wl_shm* shm, int scale);

// Draws what changed into a buffer the compositor is not reading and commits it, at most once
// a frame; what is left waits for the frame callback or a buffer's release. A configure
// acknowledged is committed here too, with the buffer as it is when nothing changed.
void Flush(Window& window);

}  // namespace platform::wayland
