// Windows as xdg-shell toplevels drawn from wl_shm buffers, input through wl_seat and xkbcommon,
// all waited for in one poll.
#include "platform/wayland/wayland_platform.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <libdecor.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/common/geometry.h"
#include "platform/common/hidpi.h"
#include "platform/desktop_opener.h"
#include "platform/diagnostic.h"
#include "platform/posix_time.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/wayland/key_map.h"
#include "platform/wayland/xcursor.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform {
namespace {

constexpr const char* kApplicationId = "org.example.tavra";
// No desktop-wide double-click setting reaches a Wayland client; these are GTK's defaults,
// which GNOME and most Wayland desktops keep.
constexpr std::uint32_t kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 5;
constexpr int kCursorSize = 24;

// libdecor, looked up only where the compositor leaves title bars to its clients: it brings a
// plugin with cairo, pango and their fonts, which a compositor drawing its own never needs.
#define TAVRA_LIBDECOR_FUNCTIONS(F)        \
    F(libdecor_new)                        \
    F(libdecor_unref)                      \
    F(libdecor_decorate)                   \
    F(libdecor_frame_unref)                \
    F(libdecor_frame_set_parent)           \
    F(libdecor_frame_set_title)            \
    F(libdecor_frame_set_app_id)           \
    F(libdecor_frame_unset_capabilities)   \
    F(libdecor_frame_set_min_content_size) \
    F(libdecor_frame_set_max_content_size) \
    F(libdecor_frame_commit)               \
    F(libdecor_frame_map)                  \
    F(libdecor_state_new)                  \
    F(libdecor_state_free)

struct Libdecor {
#define TAVRA_DECLARE(name) decltype(&::name) name = nullptr;
    TAVRA_LIBDECOR_FUNCTIONS(TAVRA_DECLARE)
#undef TAVRA_DECLARE

    bool Load() {
        void* handle = dlopen("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        bool all = true;
#define TAVRA_FIND(name) \
    all = all && (name = reinterpret_cast<decltype(name)>(dlsym(handle, #name))) != nullptr;
        TAVRA_LIBDECOR_FUNCTIONS(TAVRA_FIND)
#undef TAVRA_FIND
        // Kept loaded to the end: its plugin's threads and atexit work may outlive us.
        return all;
    }
};

// SIGINT and SIGTERM become a byte on a pipe that the wait watches.
int gSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// libwayland's own complaints are kept for the one line that ends the game.
std::string gLastWaylandLog;

void KeepWaylandLog(const char* format, va_list arguments) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    gLastWaylandLog = line;
    while (!gLastWaylandLog.empty() && gLastWaylandLog.back() == '\n') gLastWaylandLog.pop_back();
}

// Shared memory for wl_shm: an anonymous file mapped into the process.
struct ShmPool {
    wl_shm_pool* pool = nullptr;
    void* memory = MAP_FAILED;
    std::size_t size = 0;

    bool Create(wl_shm* shm, std::size_t bytes) {
        const int fd = memfd_create("tavra", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            close(fd);
            return false;
        }
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory != MAP_FAILED)
            pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        close(fd);
        size = bytes;
        return pool != nullptr;
    }
    ~ShmPool() {
        if (pool) wl_shm_pool_destroy(pool);
        if (memory != MAP_FAILED) munmap(memory, size);
    }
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
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    bool configured = false;
    // The last frame in layout pixels, lent to the toolkit to paint in; zero pages until then.
    std::unique_ptr<std::uint32_t[], FreeDeleter> kept;
    bool lent = false;
    Rect pending;  // changed in `kept` since the last commit
    wl_callback* frameCallback = nullptr;
    ShmPool pool;
    Buffer buffers[2];
    Cursor cursor = Cursor::Arrow;
};

struct LoadedCursor {
    bool tried = false;
    ShmPool pool;
    wl_buffer* buffer = nullptr;
    int hotX = 0, hotY = 0;
};

struct KeyRepeat {
    xkb_keycode_t code = 0;
    std::uint64_t next = 0;
};

std::uint64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

class WaylandPlatform final : public Platform {
public:
    WaylandPlatform(wl_display* display, int wakeFd) : display_(display), wakeFd_(wakeFd) {}

    bool Connect(std::string& error) {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // Once for the globals, once more for what they tell at once (output scales, seat).
        if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
            error = "the Wayland display did not answer";
            return false;
        }
        if (!compositor_ || !shm_ || !wmBase_) {
            error = "the Wayland compositor offers no xdg-shell windows";
            return false;
        }
        return true;
    }

    ~WaylandPlatform() override {
        opener_.reset();
        bool audioStuck = false;
        if (audio_ && !audio_->Stop(std::chrono::milliseconds(500))) audioStuck = true;
        audio_.reset();
        windows_.clear();
        for (auto& [kind, loaded] : cursors_)
            if (loaded.buffer) wl_buffer_destroy(loaded.buffer);
        cursors_.clear();
        if (cursorSurface_) wl_surface_destroy(cursorSurface_);
        if (decor_) libdecor_.libdecor_unref(decor_);
        if (pointer_) wl_pointer_destroy(pointer_);
        if (keyboard_) wl_keyboard_destroy(keyboard_);
        if (xkbState_) xkb_state_unref(xkbState_);
        if (keymap_) xkb_keymap_unref(keymap_);
        if (xkb_) xkb_context_unref(xkb_);
        if (seat_) wl_seat_destroy(seat_);
        for (auto& [output, scale] : outputs_) wl_output_destroy(output);
        if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
        if (wmBase_) xdg_wm_base_destroy(wmBase_);
        if (shm_) wl_shm_destroy(shm_);
        if (compositor_) wl_compositor_destroy(compositor_);
        if (registry_) wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
        close(wakeFd_);
        if (audioUsed_ && !audioStuck) SDL_Quit();
    }

    WindowId OpenWindow(const WindowRequest& request) override {
        // Surface sizes stay in layout pixels at any buffer scale, so there is nothing to fit: the
        // compositor tells no work area.
        if (!scale_)
            scale_ = common::ChooseScale(maxOutputScale_, request.width, request.height, 0, 0);
        const int scale = *scale_;
        auto window = std::make_unique<Window>();
        Window& w = *window;
        w.id = nextId_;
        w.role = request.role;
        w.owner = request.owner;
        w.width = request.width;
        w.height = request.height;
        if (w.width <= 0 || w.height <= 0) return 0;
        const std::size_t pixels = static_cast<std::size_t>(w.width) * w.height;
        w.kept.reset(static_cast<std::uint32_t*>(std::calloc(pixels, sizeof(std::uint32_t))));
        const std::size_t bufferBytes = pixels * scale * scale * 4;
        if (!w.kept || !w.pool.Create(shm_, bufferBytes * 2)) return 0;
        for (int i = 0; i < 2; ++i) {
            Buffer& b = w.buffers[i];
            b.owner = &w;
            b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(w.pool.memory) +
                                                        bufferBytes * i);
            b.buffer = wl_shm_pool_create_buffer(
                w.pool.pool, static_cast<std::int32_t>(bufferBytes * i), w.width * scale,
                w.height * scale, w.width * scale * 4, WL_SHM_FORMAT_XRGB8888);
            wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        }
        w.surface = wl_compositor_create_surface(compositor_);
        if (scale > 1) wl_surface_set_buffer_scale(w.surface, scale);
        bySurface_[w.surface] = w.id;

        Window* owner = request.role == WindowRole::Dialog ? Find(request.owner) : nullptr;
        if (!decorationManager_ && !decorTried_) {
            decorTried_ = true;
            if (libdecor_.Load()) decor_ = libdecor_.libdecor_new(display_, &kDecorListener);
        }
        if (decor_) {
            w.frame = libdecor_.libdecor_decorate(decor_, w.surface, &kFrameListener, &w);
        }
        if (w.frame) {
            libdecor_.libdecor_frame_set_title(w.frame, request.title.c_str());
            libdecor_.libdecor_frame_set_app_id(w.frame, kApplicationId);
            libdecor_.libdecor_frame_set_min_content_size(w.frame, w.width, w.height);
            libdecor_.libdecor_frame_set_max_content_size(w.frame, w.width, w.height);
            libdecor_.libdecor_frame_unset_capabilities(
                w.frame, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE |
                                                            LIBDECOR_ACTION_FULLSCREEN));
            if (owner && owner->frame) libdecor_.libdecor_frame_set_parent(w.frame, owner->frame);
            libdecor_.libdecor_frame_map(w.frame);
        } else {
            w.xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, w.surface);
            xdg_surface_add_listener(w.xdgSurface, &kXdgSurfaceListener, &w);
            w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
            xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, this);
            xdg_toplevel_set_title(w.toplevel, request.title.c_str());
            xdg_toplevel_set_app_id(w.toplevel, kApplicationId);
            xdg_toplevel_set_min_size(w.toplevel, w.width, w.height);
            xdg_toplevel_set_max_size(w.toplevel, w.width, w.height);
            if (owner && owner->toplevel) xdg_toplevel_set_parent(w.toplevel, owner->toplevel);
            if (decorationManager_) {
                w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
                    decorationManager_, w.toplevel);
                zxdg_toplevel_decoration_v1_set_mode(w.decoration,
                                                     ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
            }
            // Mapped with the first buffer, once the compositor has configured it.
            wl_surface_commit(w.surface);
        }
        windows_[nextId_] = std::move(window);
        return nextId_++;
    }

    void DestroyWindow(WindowId id) override {
        auto found = windows_.find(id);
        if (found == windows_.end()) return;
        Window& w = *found->second;
        if (pointerWindow_ == id) pointerWindow_ = 0;
        if (keyboardWindow_ == id) {
            keyboardWindow_ = 0;
            repeat_.reset();
        }
        bySurface_.erase(w.surface);
        if (w.frameCallback) wl_callback_destroy(w.frameCallback);
        if (w.decoration) zxdg_toplevel_decoration_v1_destroy(w.decoration);
        if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
        if (w.xdgSurface) xdg_surface_destroy(w.xdgSurface);
        if (w.frame) libdecor_.libdecor_frame_unref(w.frame);
        for (Buffer& b : w.buffers)
            if (b.buffer) wl_buffer_destroy(b.buffer);
        wl_surface_destroy(w.surface);
        windows_.erase(found);
        wl_display_flush(display_);
    }

    void Present(WindowId id, FrameView frame, Rect changed) override {
        Window* w = Find(id);
        if (!w || !frame.pixels || frame.width != w->width || frame.height != w->height) return;
        changed = common::ClipToFrame(changed, w->width, w->height);
        if (common::IsEmpty(changed)) return;
        if (frame.pixels != w->kept.get()) {
            for (int y = changed.y; y < changed.y + changed.height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w->width + changed.x;
                std::memcpy(w->kept.get() + at, frame.pixels + at,
                            static_cast<std::size_t>(changed.width) * 4);
            }
        }
        w->pending = common::Union(w->pending, changed);
        Flush(*w);
    }

    std::optional<FrameTarget> LendFrame(WindowId id) override {
        Window* w = Find(id);
        if (!w) return std::nullopt;
        const bool fresh = !w->lent;
        w->lent = true;
        return FrameTarget{w->kept.get(), w->width, w->height, fresh};
    }

    void SetCursor(WindowId id, Cursor cursor) override {
        Window* w = Find(id);
        if (!w || w->cursor == cursor) return;
        w->cursor = cursor;
        if (pointerWindow_ == id) ApplyCursor(cursor);
    }

    std::optional<Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override {
        for (;;) {
            if (!failure_.empty()) return Event{EventType::Failed};
            if (!queued_.empty()) {
                const Event event = queued_.front();
                queued_.pop_front();
                return event;
            }
            const std::uint64_t now = NowMs();
            if (repeat_ && now >= repeat_->next) {
                const std::uint64_t interval =
                    1000 / static_cast<std::uint64_t>(std::max(repeatRate_, 1));
                repeat_->next = std::max(repeat_->next + interval, now + 1);
                QueueKey(repeat_->code);
                continue;
            }
            std::optional<std::uint64_t> wake = deadlineMs;
            if (repeat_) wake = std::min(wake.value_or(UINT64_MAX), repeat_->next);
            if (deadlineMs && now >= *deadlineMs) {
                Pump(0);
                if (queued_.empty()) return std::nullopt;
                continue;
            }
            const int timeout =
                wake ? static_cast<int>(std::min<std::uint64_t>(*wake - now, INT_MAX)) : -1;
            Pump(timeout);
        }
    }

    std::uint64_t MonotonicMs() override { return NowMs(); }

    double LocalDateTime() override { return PosixLocalDateTime(); }

    void PlayWave(std::string_view name, std::span<const std::uint8_t> wave) override {
        if (!audio_) {
            audioUsed_ = true;
            audio_ = std::make_unique<sdl::WavePlayer>();
        }
        audio_->Play(name, wave);
    }

    bool OpenAddress(const std::string& address) override {
        if (!opener_) {
            // The verdict comes from the opener's watcher thread; the wake-up descriptor counts it.
            opener_ = std::make_unique<DesktopOpener>([fd = wakeFd_](bool succeeded) {
                if (succeeded) return;
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = write(fd, &one, sizeof one);
            });
        }
        return opener_->Open(address);
    }

    std::string Failure() const override { return failure_; }

private:
    // Reads what the compositor sent, waiting at most `timeoutMs` (-1: for ever) for the display,
    // the opener's verdicts or a quit signal.
    void Pump(int timeoutMs) {
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) return Lost();
        if (!queued_.empty()) timeoutMs = 0;
        const int flushed = wl_display_flush(display_);
        if (flushed < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return Lost();
        }
        pollfd fds[3] = {{wl_display_get_fd(display_),
                          static_cast<short>(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0},
                         {wakeFd_, POLLIN, 0},
                         {gSignalPipe[0], POLLIN, 0}};
        const int ready = poll(fds, 3, timeoutMs);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display_) < 0) return Lost();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0) return Lost();
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint64_t failures = 0;
            if (read(wakeFd_, &failures, sizeof failures) == sizeof failures)
                for (; failures > 0; --failures) queued_.push_back(Event{EventType::OpenFailed});
        }
        if (ready > 0 && (fds[2].revents & POLLIN) != 0) {
            char bytes[16];
            [[maybe_unused]] const auto drained = read(gSignalPipe[0], bytes, sizeof bytes);
            queued_.push_back(Event{EventType::Quit});
        }
    }

    // A game whose display is gone can show nothing more: every wait from now on says so.
    void Lost() {
        if (!failure_.empty()) return;
        const int error = wl_display_get_error(display_);
        const std::string reason =
            gLastWaylandLog.empty() ? std::strerror(error != 0 ? error : errno) : gLastWaylandLog;
        failure_ = "lost the connection to the Wayland display (" + reason + ")";
    }

    Window* Find(WindowId id) const {
        auto found = windows_.find(id);
        return found == windows_.end() ? nullptr : found->second.get();
    }

    WindowId Known(wl_surface* surface) const {
        auto found = bySurface_.find(surface);
        return found == bySurface_.end() ? 0 : found->second;
    }

    // A window with a box open over it takes no input, as the box is modal.
    bool Blocked(WindowId id) const {
        return std::any_of(windows_.begin(), windows_.end(), [id](const auto& entry) {
            return entry.second->role == WindowRole::Dialog && entry.second->owner == id;
        });
    }

    // Draws what changed into a buffer the compositor is not reading and commits it, at most
    // once a frame; what is left waits for the frame callback or a buffer's release.
    void Flush(Window& w) {
        if (!w.configured || w.frameCallback || common::IsEmpty(w.pending)) return;
        Buffer* b = !w.buffers[0].busy   ? &w.buffers[0]
                    : !w.buffers[1].busy ? &w.buffers[1]
                                         : nullptr;
        if (!b) return;
        Buffer& other = b == &w.buffers[0] ? w.buffers[1] : w.buffers[0];
        const int scale = *scale_;
        const Rect region =
            b->blank ? Rect{0, 0, w.width, w.height} : common::Union(w.pending, b->stale);
        sdl::ScaleFrame({w.kept.get(), w.width, w.height}, region, scale, b->pixels,
                        w.width * scale * 4);
        other.stale = common::Union(other.stale, w.pending);
        b->stale = {};
        b->blank = false;
        b->busy = true;
        w.pending = {};
        wl_surface_attach(w.surface, b->buffer, 0, 0);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(w.surface)) >=
            WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(w.surface, region.x * scale, region.y * scale,
                                     region.width * scale, region.height * scale);
        } else {
            wl_surface_damage(w.surface, region.x, region.y, region.width, region.height);
        }
        w.frameCallback = wl_surface_frame(w.surface);
        wl_callback_add_listener(w.frameCallback, &kFrameDoneListener, &w);
        wl_surface_commit(w.surface);
    }

    void Configured(Window& w) {
        const bool first = !w.configured;
        w.configured = true;
        Flush(w);
        if (first && w.frameCallback == nullptr) wl_surface_commit(w.surface);
    }

    void ApplyCursor(Cursor cursor) {
        if (!pointer_) return;
        LoadedCursor& loaded = cursors_[cursor];
        const int scale = scale_.value_or(1);
        if (!loaded.tried) {
            loaded.tried = true;
            const std::vector<std::string> names =
                cursor == Cursor::Hand ? std::vector<std::string>{"pointer", "hand2", "hand1"}
                                       : std::vector<std::string>{"default", "left_ptr", "arrow"};
            const char* sized = std::getenv("XCURSOR_SIZE");
            const int size =
                (sized && std::atoi(sized) > 0 ? std::atoi(sized) : kCursorSize) * scale;
            auto image = wayland::LoadCursor(names, size);
            if (image && loaded.pool.Create(shm_, image->pixels.size() * 4)) {
                std::memcpy(loaded.pool.memory, image->pixels.data(), image->pixels.size() * 4);
                // The image at the output's scale, or the nearest the theme has, shown as it is.
                const int imageScale = std::max(1, std::min(scale, image->width / kCursorSize));
                loaded.buffer =
                    wl_shm_pool_create_buffer(loaded.pool.pool, 0, image->width, image->height,
                                              image->width * 4, WL_SHM_FORMAT_ARGB8888);
                loaded.hotX = image->hotX / imageScale;
                loaded.hotY = image->hotY / imageScale;
                cursorScale_[cursor] = imageScale;
            }
        }
        if (!loaded.buffer) return;  // no theme: the compositor's cursor stays
        if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
        wl_surface_set_buffer_scale(cursorSurface_, cursorScale_[cursor]);
        wl_surface_attach(cursorSurface_, loaded.buffer, 0, 0);
        wl_surface_damage(cursorSurface_, 0, 0, INT_MAX, INT_MAX);
        wl_surface_commit(cursorSurface_);
        wl_pointer_set_cursor(pointer_, pointerSerial_, cursorSurface_, loaded.hotX, loaded.hotY);
    }

    // The keyboard map compiled from the compositor's text, with the modifiers as they are now.
    bool EnsureKeymap() {
        if (xkbState_) return true;
        if (keymapText_.empty()) return false;
        if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (xkb_)
            keymap_ =
                xkb_keymap_new_from_buffer(xkb_, keymapText_.data(), keymapText_.size(),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        std::string().swap(keymapText_);
        if (!keymap_) return false;
        xkbState_ = xkb_state_new(keymap_);
        if (xkbState_)
            xkb_state_update_mask(xkbState_, mods_.depressed, mods_.latched, mods_.locked, 0, 0,
                                  mods_.group);
        return xkbState_ != nullptr;
    }

    unsigned Modifiers() {
        unsigned bits = 0;
        // No modifier held or latched needs no map to say so.
        if ((mods_.depressed | mods_.latched) != 0 && EnsureKeymap()) {
            const auto active = [this](const char* name) {
                return xkb_state_mod_name_is_active(xkbState_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
            };
            if (active(XKB_MOD_NAME_SHIFT)) bits |= kShift;
            if (active(XKB_MOD_NAME_ALT)) bits |= kAlt;
            if (active(XKB_MOD_NAME_CTRL)) bits |= kCtrl;
        }
        if (heldButtons_ & (1u << 0)) bits |= kLeftButton;
        if (heldButtons_ & (1u << 1)) bits |= kRightButton;
        if (heldButtons_ & (1u << 2)) bits |= kMiddleButton;
        return bits;
    }

    void QueueKey(xkb_keycode_t code) {
        if (!xkbState_ || keyboardWindow_ == 0 || Blocked(keyboardWindow_)) return;
        const xkb_keysym_t shown = xkb_state_key_get_one_sym(xkbState_, code);
        const xkb_keysym_t* syms = nullptr;
        const xkb_layout_index_t layout = xkb_state_key_get_layout(xkbState_, code);
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms);
        const int key = wayland::VirtualKey(
            wayland::MappedKeysym(shown, count == 1 ? syms[0] : XKB_KEY_NoSymbol));
        if (key == 0) return;
        Event event{EventType::KeyDown, keyboardWindow_};
        event.key = key;
        event.shift = Modifiers();
        queued_.push_back(event);
    }

    void QueuePointer(EventType type, MouseButton button = MouseButton::Left) {
        if (pointerWindow_ == 0 || Blocked(pointerWindow_)) return;
        Event event{type, pointerWindow_, pointerX_, pointerY_, button};
        event.shift = Modifiers();
        // Only the latest of consecutive moves matters for a redraw.
        if (type == EventType::MouseMove && !queued_.empty() &&
            queued_.back().type == EventType::MouseMove &&
            queued_.back().window == pointerWindow_) {
            queued_.back() = event;
            return;
        }
        queued_.push_back(event);
    }

    // --- listeners -------------------------------------------------------------------------

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
        auto* self = static_cast<WaylandPlatform*>(data);
        const auto bind = [&](const wl_interface* type, std::uint32_t most) {
            return wl_registry_bind(registry, name, type, std::min(version, most));
        };
        const std::string_view is = interface;
        if (is == wl_compositor_interface.name) {
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (is == wl_shm_interface.name) {
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (is == xdg_wm_base_interface.name) {
            self->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
            xdg_wm_base_add_listener(self->wmBase_, &kWmBaseListener, self);
        } else if (is == wl_seat_interface.name && !self->seat_) {
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            wl_seat_add_listener(self->seat_, &kSeatListener, self);
        } else if (is == wl_output_interface.name && version >= 2) {
            auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            self->outputs_[output] = 1;
            wl_output_add_listener(output, &kOutputListener, self);
        } else if (is == zxdg_decoration_manager_v1_interface.name) {
            self->decorationManager_ = static_cast<zxdg_decoration_manager_v1*>(
                bind(&zxdg_decoration_manager_v1_interface, 1));
        }
    }

    static const wl_registry_listener kRegistryListener;

    static const xdg_wm_base_listener kWmBaseListener;

    static const wl_output_listener kOutputListener;

    static const wl_buffer_listener kBufferListener;

    static const wl_callback_listener kFrameDoneListener;

    static const xdg_surface_listener kXdgSurfaceListener;

    static void OnToplevelClose(void* data, xdg_toplevel* toplevel) {
        auto* self = static_cast<WaylandPlatform*>(data);
        for (const auto& [id, w] : self->windows_)
            if (w->toplevel == toplevel)
                self->queued_.push_back(Event{EventType::CloseRequest, id});
    }

    static const xdg_toplevel_listener kToplevelListener;

    static libdecor_interface kDecorListener;

    static libdecor_frame_interface kFrameListener;

    static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<WaylandPlatform*>(data);
        const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
        const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (pointer && !self->pointer_) {
            self->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
        } else if (!pointer && self->pointer_) {
            wl_pointer_destroy(self->pointer_);
            self->pointer_ = nullptr;
            self->pointerWindow_ = 0;
        }
        if (keyboard && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
        } else if (!keyboard && self->keyboard_) {
            wl_keyboard_destroy(self->keyboard_);
            self->keyboard_ = nullptr;
            self->keyboardWindow_ = 0;
            self->repeat_.reset();
        }
    }

    static const wl_seat_listener kSeatListener;

    static void OnPointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                               wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->pointerSerial_ = serial;
        self->pointerWindow_ = self->Known(surface);
        if (self->pointerWindow_ == 0) return;
        self->pointerX_ = common::FloorDiv(x, 256);
        self->pointerY_ = common::FloorDiv(y, 256);
        self->ApplyCursor(self->Find(self->pointerWindow_)->cursor);
        self->QueuePointer(EventType::MouseMove);
    }

    static void OnPointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        auto* self = static_cast<WaylandPlatform*>(data);
        const WindowId left = self->Known(surface);
        if (left != 0) self->queued_.push_back(Event{EventType::MouseLeave, left});
        if (left == self->pointerWindow_) self->pointerWindow_ = 0;
    }

    static void OnPointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                                wl_fixed_t y) {
        auto* self = static_cast<WaylandPlatform*>(data);
        // Surface coordinates are layout pixels: buffer_scale keeps them so at any scale. They
        // come in 24.8 fixed point, rounded down to whole pixels, also left of the surface.
        self->pointerX_ = common::FloorDiv(x, 256);
        self->pointerY_ = common::FloorDiv(y, 256);
        self->QueuePointer(EventType::MouseMove);
    }

    static void OnPointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time,
                                std::uint32_t code, std::uint32_t state) {
        auto* self = static_cast<WaylandPlatform*>(data);
        int index = -1;
        MouseButton button = MouseButton::Left;
        switch (code) {
            case BTN_LEFT:
                index = 0;
                button = MouseButton::Left;
                break;
            case BTN_RIGHT:
                index = 1;
                button = MouseButton::Right;
                break;
            case BTN_MIDDLE:
                index = 2;
                button = MouseButton::Middle;
                break;
            default: return;
        }
        const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
        if (down) {
            self->heldButtons_ |= 1u << index;
        } else {
            self->heldButtons_ &= ~(1u << index);
        }
        if (self->pointerWindow_ == 0 || self->Blocked(self->pointerWindow_)) return;
        Event event{down ? EventType::MouseDown : EventType::MouseUp, self->pointerWindow_,
                    self->pointerX_, self->pointerY_, button};
        event.shift = self->Modifiers();
        if (down) {
            Click& last = self->lastClick_;
            const bool again = last.count > 0 && last.window == event.window &&
                               last.button == index && time - last.time <= kDoubleClickMs &&
                               std::abs(event.x - last.x) <= kDoubleClickDistance &&
                               std::abs(event.y - last.y) <= kDoubleClickDistance;
            last = {again ? last.count + 1 : 1, event.window, index, time, event.x, event.y};
            if (last.count % 2 == 0) event.shift |= kDoubleClick;
        }
        self->queued_.push_back(event);
    }

    static const wl_pointer_listener kPointerListener;

    static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                         std::uint32_t size) {
        auto* self = static_cast<WaylandPlatform*>(data);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED) return;
        // Compiled when a key first needs it: the map is some 30 million instructions of parsing,
        // which the first frame need not wait for.
        self->keymapText_.assign(static_cast<const char*>(text),
                                 strnlen(static_cast<const char*>(text), size));
        munmap(text, size);
        if (self->xkbState_) xkb_state_unref(self->xkbState_);
        if (self->keymap_) xkb_keymap_unref(self->keymap_);
        self->xkbState_ = nullptr;
        self->keymap_ = nullptr;
    }

    static void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                      std::uint32_t state) {
        auto* self = static_cast<WaylandPlatform*>(data);
        if (!self->EnsureKeymap()) return;
        const xkb_keycode_t code = key + 8;  // evdev codes to XKB's
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            self->QueueKey(code);
            if (self->repeatRate_ > 0 && xkb_keymap_key_repeats(self->keymap_, code))
                self->repeat_ =
                    KeyRepeat{code, NowMs() + static_cast<std::uint64_t>(self->repeatDelay_)};
        } else if (self->repeat_ && self->repeat_->code == code) {
            self->repeat_.reset();
        }
    }

    static const wl_keyboard_listener kKeyboardListener;

public:
    // The listeners reach the one platform through this; set while it lives.
    static inline WaylandPlatform* gPlatform = nullptr;

private:
    struct Click {
        int count = 0;
        WindowId window = 0;
        int button = -1;
        std::uint32_t time = 0;
        int x = 0, y = 0;
    };

    wl_display* display_;
    int wakeFd_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorationManager_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::map<wl_output*, int> outputs_;
    int maxOutputScale_ = 1;
    std::optional<int> scale_;
    Libdecor libdecor_;
    libdecor* decor_ = nullptr;
    bool decorTried_ = false;

    std::map<WindowId, std::unique_ptr<Window>> windows_;
    std::map<wl_surface*, WindowId> bySurface_;
    WindowId nextId_ = 1;
    std::deque<Event> queued_;
    std::string failure_;  // why the game cannot go on; empty while it can

    WindowId pointerWindow_ = 0;
    std::uint32_t pointerSerial_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
    unsigned heldButtons_ = 0;
    Click lastClick_;
    wl_surface* cursorSurface_ = nullptr;
    std::map<Cursor, LoadedCursor> cursors_;
    std::map<Cursor, int> cursorScale_;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    std::string keymapText_;  // not compiled yet
    struct {
        std::uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
    } mods_;
    WindowId keyboardWindow_ = 0;
    std::int32_t repeatRate_ = 25, repeatDelay_ = 600;
    std::optional<KeyRepeat> repeat_;

    bool audioUsed_ = false;
    std::unique_ptr<sdl::WavePlayer> audio_;
    std::unique_ptr<DesktopOpener> opener_;
};

const wl_registry_listener WaylandPlatform::kRegistryListener{
    OnGlobal, [](void*, wl_registry*, std::uint32_t) {}};

const xdg_wm_base_listener WaylandPlatform::kWmBaseListener{
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};

const wl_output_listener WaylandPlatform::kOutputListener{
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output* output, std::int32_t scale) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->outputs_[output] = scale;
        self->maxOutputScale_ = std::max(self->maxOutputScale_, scale);
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {}};

const wl_buffer_listener WaylandPlatform::kBufferListener{[](void* data, wl_buffer*) {
    auto* b = static_cast<Buffer*>(data);
    b->busy = false;
    if (b->owner && gPlatform) gPlatform->Flush(*b->owner);
}};

const wl_callback_listener WaylandPlatform::kFrameDoneListener{
    [](void* data, wl_callback* callback, std::uint32_t) {
        auto* w = static_cast<Window*>(data);
        wl_callback_destroy(callback);
        w->frameCallback = nullptr;
        if (gPlatform) gPlatform->Flush(*w);
    }};

const xdg_surface_listener WaylandPlatform::kXdgSurfaceListener{
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        if (gPlatform) gPlatform->Configured(*static_cast<Window*>(data));
    }};

const xdg_toplevel_listener WaylandPlatform::kToplevelListener{
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}, OnToplevelClose,
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {}};

libdecor_interface WaylandPlatform::kDecorListener = [] {
    libdecor_interface listener{};
    listener.error = [](libdecor*, libdecor_error, const char* message) {
        Diagnose(std::string("title bars: ") + message);
    };
    return listener;
}();

libdecor_frame_interface WaylandPlatform::kFrameListener = [] {
    libdecor_frame_interface listener{};
    listener.configure = [](libdecor_frame* frame, libdecor_configuration* configuration,
                            void* data) {
        auto* w = static_cast<Window*>(data);
        if (!gPlatform) return;
        Libdecor& api = gPlatform->libdecor_;
        libdecor_state* state = api.libdecor_state_new(w->width, w->height);
        api.libdecor_frame_commit(frame, state, configuration);
        api.libdecor_state_free(state);
        gPlatform->Configured(*w);
    };
    listener.close = [](libdecor_frame*, void* data) {
        if (gPlatform)
            gPlatform->queued_.push_back(
                Event{EventType::CloseRequest, static_cast<Window*>(data)->id});
    };
    listener.commit = [](libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<Window*>(data)->surface);
    };
    return listener;
}();

const wl_seat_listener WaylandPlatform::kSeatListener{OnCapabilities,
                                                      [](void*, wl_seat*, const char*) {}};

const wl_pointer_listener WaylandPlatform::kPointerListener{
    OnPointerEnter,
    OnPointerLeave,
    OnPointerMotion,
    OnPointerButton,
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {}};

const wl_keyboard_listener WaylandPlatform::kKeyboardListener{
    OnKeymap,
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->keyboardWindow_ = self->Known(surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->keyboardWindow_ = 0;
        self->repeat_.reset();
    },
    OnKey,
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->mods_ = {depressed, latched, locked, group};
        if (self->xkbState_)
            xkb_state_update_mask(self->xkbState_, depressed, latched, locked, 0, 0, group);
    },
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        auto* self = static_cast<WaylandPlatform*>(data);
        self->repeatRate_ = rate;
        self->repeatDelay_ = delay;
        if (rate <= 0) self->repeat_.reset();
    }};

// Puts the quit signals' handlers back once the platform is gone.
class QuitSignals {
public:
    QuitSignals() {
        struct sigaction quit {};
        quit.sa_handler = OnQuitSignal;
        quit.sa_flags = SA_RESTART;
        sigemptyset(&quit.sa_mask);
        sigaction(SIGINT, &quit, &savedInt_);
        sigaction(SIGTERM, &quit, &savedTerm_);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGTERM, &savedTerm_, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction savedInt_ {
    }, savedTerm_{};
};

// The platform with its signal handlers, which end with it.
class WaylandSession final : public Platform {
public:
    explicit WaylandSession(std::unique_ptr<WaylandPlatform> platform)
        : platform_(std::move(platform)) {
        WaylandPlatform::gPlatform = platform_.get();
    }
    ~WaylandSession() override {
        platform_.reset();
        WaylandPlatform::gPlatform = nullptr;
    }
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    WindowId OpenWindow(const WindowRequest& r) override { return platform_->OpenWindow(r); }
    void DestroyWindow(WindowId w) override { platform_->DestroyWindow(w); }
    void Present(WindowId w, FrameView f, Rect c) override { platform_->Present(w, f, c); }
    std::optional<FrameTarget> LendFrame(WindowId w) override { return platform_->LendFrame(w); }
    void SetCursor(WindowId w, Cursor c) override { platform_->SetCursor(w, c); }
    std::optional<Event> WaitEvent(std::optional<std::uint64_t> d) override {
        return platform_->WaitEvent(d);
    }
    std::uint64_t MonotonicMs() override { return platform_->MonotonicMs(); }
    double LocalDateTime() override { return platform_->LocalDateTime(); }
    void PlayWave(std::string_view n, std::span<const std::uint8_t> w) override {
        platform_->PlayWave(n, w);
    }
    bool OpenAddress(const std::string& a) override { return platform_->OpenAddress(a); }
    std::string Failure() const override { return platform_->Failure(); }

private:
    QuitSignals signals_;
    std::unique_ptr<WaylandPlatform> platform_;
};

}  // namespace

std::unique_ptr<Platform> CreateWaylandPlatform(std::string& error) {
    if (WaylandPlatform::gPlatform) {
        error = "the Wayland backend is already running";
        return nullptr;
    }
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot watch for quit signals: ") + std::strerror(errno);
        return nullptr;
    }
    // Sound goes through SDL, which must leave the quit signals to us.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    wl_log_set_handler_client(KeepWaylandLog);
    const char* named = std::getenv("WAYLAND_DISPLAY");
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        error = std::string("cannot open the Wayland display \"") +
                (named && *named ? named : "wayland-0") + "\": " + std::strerror(errno);
        return nullptr;
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        error = std::string("cannot make a wake-up descriptor: ") + std::strerror(errno);
        wl_display_disconnect(display);
        return nullptr;
    }
    auto platform = std::make_unique<WaylandPlatform>(display, wakeFd);
    WaylandPlatform::gPlatform = platform.get();
    if (!platform->Connect(error)) {
        platform.reset();
        WaylandPlatform::gPlatform = nullptr;
        return nullptr;
    }
    return std::make_unique<WaylandSession>(std::move(platform));
}

}  // namespace platform
