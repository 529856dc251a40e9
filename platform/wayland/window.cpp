// Toplevels by the book: every configure acknowledged and committed with a buffer of the window's
// size, frames drawn at most once a display frame, from the kept layout-pixel copy.
#include "platform/wayland/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/common/app_id.h"
#include "platform/common/geometry.h"
#include "platform/common/scale_frame.h"
#include "platform/wayland/connection.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

// The memfd is an anonymous file that the compositor can map through the pool, and MFD_CLOEXEC
// keeps it out of programs started with exec. Any failure returns false and leaves the fields at
// values the destructor knows how to skip.
bool ShmPool::Create(wl_shm* shm, std::size_t bytes) {
    const int fd = memfd_create("tavra", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    // The descriptor is closed once it is mapped and handed to the pool, because the mapping stays
    // valid without it. If mmap fails, pool stays null and memory stays MAP_FAILED.
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory != MAP_FAILED) pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    close(fd);
    size = bytes;
    return pool != nullptr;
}

// Each release is guarded by the field's default value, so a pool whose Create stopped partway is
// still torn down.
ShmPool::~ShmPool() {
    if (pool) wl_shm_pool_destroy(pool);
    if (memory != MAP_FAILED) munmap(memory, size);
}

namespace {

// A release means the compositor has stopped reading this buffer, so it may be drawn again. Flush
// then commits any changes that were waiting for a free buffer.
const wl_buffer_listener kBufferListener{[](void* data, wl_buffer*) {
    auto* b = static_cast<Buffer*>(data);
    b->busy = false;
    Flush(*b->owner);
}};

// A frame callback fires only once. Clearing frameCallback lifts the once-a-frame hold, so Flush
// can commit whatever changed in the meantime.
const wl_callback_listener kFrameDoneListener{[](void* data, wl_callback* callback, std::uint32_t) {
    auto* w = static_cast<Window*>(data);
    wl_callback_destroy(callback);
    w->frameCallback = nullptr;
    Flush(*w);
}};

const xdg_surface_listener kXdgSurfaceListener{
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* w = static_cast<Window*>(data);
        // The configure is acknowledged at once. An acknowledgement takes effect only with a
        // commit, so ackUncommitted makes the next Flush commit even when nothing changed.
        xdg_surface_ack_configure(surface, serial);
        w->ackUncommitted = true;
        // On the first configure the whole frame is marked pending, so the first commit attaches a
        // full buffer and the window maps.
        if (!w->configured) {
            w->configured = true;
            w->pending = {0, 0, w->width, w->height};
        }
        // The activation reported by the toplevel's configure is applied here, where the
        // xdg_surface configure ends the sequence. An event is queued only when the value actually
        // changes.
        if (w->activated != w->nextActivated) {
            w->activated = w->nextActivated;
            w->events->push_back(
                Event{w->activated ? EventType::Activated : EventType::Deactivated, w->id});
        }
        Flush(*w);
    }};

void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t, std::int32_t, wl_array* states) {
    auto* w = static_cast<Window*>(data);
    // The size asked is ignored: the window is as large as its fixed minimum and maximum.
    w->nextActivated = false;
    // The states arrive as an array of 32-bit values: an 8-byte array holds 2 states. Activation
    // was reset just above, so it holds only while the compositor keeps listing it.
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) w->nextActivated = true;
}

// The entries answer configure, close, configure_bounds and wm_capabilities, in that order, and
// only the first two act. A close only queues a CloseRequest; the window stays open.
const xdg_toplevel_listener kToplevelListener{
    OnToplevelConfigure,
    [](void* data, xdg_toplevel*) {
        auto* w = static_cast<Window*>(data);
        w->events->push_back(Event{EventType::CloseRequest, w->id});
    },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {}};

// Each Buffer returns to its defaults, blank and not busy, so buffers made afterwards start by
// drawing the whole frame. Dropping the pool unmaps and destroys the shared memory.
void DestroyBuffers(Window& w) {
    for (Buffer& b : w.buffers) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    w.pool.reset();
}

// Both buffers share one pool, each sized width times height times the scale squared, at four
// bytes a pixel. At 320 by 200 and scale 2 each buffer takes 1,024,000 bytes, and the second
// starts at that offset. The listener holds the Buffer's address inside w, so the Window must not
// move.
bool CreateBuffers(Window& w, wl_shm* shm) {
    const int scale = w.scale;
    const std::size_t bytes = static_cast<std::size_t>(w.width) * w.height * scale * scale * 4;
    w.pool = std::make_unique<ShmPool>();
    if (!w.pool->Create(shm, bytes * 2)) return false;
    for (int i = 0; i < 2; ++i) {
        Buffer& b = w.buffers[i];
        b.owner = &w;
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(w.pool->memory) + bytes * i);
        b.buffer = wl_shm_pool_create_buffer(w.pool->pool, static_cast<std::int32_t>(bytes * i),
                                             w.width * scale, w.height * scale, w.width * scale * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    return true;
}

}  // namespace

// Each object goes before the one it was made from: the decoration before the toplevel, the
// toplevel before the xdg_surface, and the wl_surface last.
Window::~Window() {
    if (frameCallback) wl_callback_destroy(frameCallback);
    if (decoration) zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel) xdg_toplevel_destroy(toplevel);
    if (xdgSurface) xdg_surface_destroy(xdgSurface);
    DestroyBuffers(*this);
    if (surface) wl_surface_destroy(surface);
}

// On any failure the partly built Window is freed, and its destructor releases whatever was made.
// The minimum and maximum are both set to the requested size, which fixes it.
std::unique_ptr<Window> OpenToplevel(Connection& connection, const WindowRequest& request,
                                     WindowId id, const Window* owner, int scale,
                                     std::deque<Event>& events) {
    if (request.width <= 0 || request.height <= 0) return nullptr;
    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.id = id;
    w.role = request.role;
    w.owner = request.owner;
    w.width = request.width;
    w.height = request.height;
    w.scale = scale;
    w.events = &events;
    // calloc leaves kept all zero, so anything shown before the toolkit paints is black in XRGB.
    w.kept.reset(static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(w.width) * w.height, sizeof(std::uint32_t))));
    if (!w.kept || !CreateBuffers(w, connection.shm())) return nullptr;
    w.surface = wl_compositor_create_surface(connection.compositor());
    // A buffer scale of 1 is the surface's default, so it is set only above that.
    if (scale > 1) wl_surface_set_buffer_scale(w.surface, scale);
    w.xdgSurface = xdg_wm_base_get_xdg_surface(connection.wmBase(), w.surface);
    xdg_surface_add_listener(w.xdgSurface, &kXdgSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
    xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, request.title.c_str());
    xdg_toplevel_set_app_id(w.toplevel, common::kApplicationId);
    xdg_toplevel_set_min_size(w.toplevel, w.width, w.height);
    xdg_toplevel_set_max_size(w.toplevel, w.width, w.height);
    if (owner) xdg_toplevel_set_parent(w.toplevel, owner->toplevel);
    // Server-side title bars are asked for only where the compositor offers the decoration
    // manager.
    if (connection.decorations()) {
        w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(connection.decorations(),
                                                                          w.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(w.decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // No buffer yet: the compositor answers this with the first configure.
    wl_surface_commit(w.surface);
    return window;
}

// A change of scale rebuilds both buffers blank at the new size and marks the whole frame pending.
// On false the window is left without buffers.
bool Rescale(Window& w, wl_shm* shm, int scale) {
    if (scale == w.scale) return true;
    DestroyBuffers(w);
    w.scale = scale;
    if (!CreateBuffers(w, shm)) return false;
    wl_surface_set_buffer_scale(w.surface, scale);
    w.pending = {0, 0, w.width, w.height};
    Flush(w);
    return true;
}

void Flush(Window& w) {
    // Nothing is drawn before the first configure or while a frame callback is outstanding. Those
    // events call Flush again.
    if (!w.configured || w.frameCallback) return;
    if (common::IsEmpty(w.pending)) {
        // Nothing new to show: the buffer attached already is of the size asked.
        if (w.ackUncommitted) {
            w.ackUncommitted = false;
            wl_surface_commit(w.surface);
        }
        return;
    }
    // The first buffer the compositor is not holding is drawn. If both are held, the changes stay
    // in pending until a release.
    Buffer* b = !w.buffers[0].busy ? &w.buffers[0] : !w.buffers[1].busy ? &w.buffers[1] : nullptr;
    if (!b) return;
    Buffer& other = b == &w.buffers[0] ? w.buffers[1] : w.buffers[0];
    const int scale = w.scale;
    // A buffer also lacks what was committed through the other buffer since it was last drawn,
    // which is its stale rect. If change A goes into buffer 0, A becomes stale in buffer 1, so the
    // next change B is drawn into buffer 1 as the union of A and B. A blank buffer gets the whole
    // frame.
    const Rect region =
        b->blank ? Rect{0, 0, w.width, w.height} : common::Union(w.pending, b->stale);
    common::ScaleFrame({w.kept.get(), w.width, w.height}, region, scale, b->pixels,
                       w.width * scale * 4);
    other.stale = common::Union(other.stale, w.pending);
    b->stale = {};
    b->blank = false;
    b->busy = true;
    w.pending = {};
    wl_surface_attach(w.surface, b->buffer, 0, 0);
    // damage_buffer exists from surface version 4 and takes device pixels, so the region is
    // scaled. Older surfaces take damage in layout pixels.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(w.surface)) >=
        WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(w.surface, region.x * scale, region.y * scale,
                                 region.width * scale, region.height * scale);
    } else {
        wl_surface_damage(w.surface, region.x, region.y, region.width, region.height);
    }
    // The frame callback is requested before the commit so that it belongs to this commit. It
    // holds the next Flush until the compositor is ready for another frame.
    w.frameCallback = wl_surface_frame(w.surface);
    wl_callback_add_listener(w.frameCallback, &kFrameDoneListener, &w);
    w.ackUncommitted = false;
    wl_surface_commit(w.surface);
}

}  // namespace platform::wayland
