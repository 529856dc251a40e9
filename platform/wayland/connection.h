// The connection to the compositor: the globals the game binds, and the outputs' scales.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <map>
#include <string>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace platform::wayland {

class Connection {
public:
    // Takes the display, which it disconnects at the end.
    explicit Connection(wl_display* display) : display_(display) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Binds the globals and waits for what they tell at once. False, with a one-line reason,
    // when the compositor does not answer or lacks what the game needs (xdg-shell, wl_shm).
    bool Connect(std::string& error);

    // Given the seat as it is bound, so that its listener misses none of its first events.
    std::function<void(wl_seat*)> onSeat;
    // Told when the largest scale of the outputs changed while the game runs.
    std::function<void(int)> onScale;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    // Null where the compositor leaves title bars to its clients.
    zxdg_decoration_manager_v1* decorations() const { return decorations_; }
    wl_seat* seat() const { return seat_; }
    // The largest scale of the outputs, which a window is drawn at wherever it goes.
    int MaxScale() const;

private:
    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void OnOutputScale(void* data, wl_output* output, std::int32_t scale);
    static void OnOutputDone(void* data, wl_output* output);
    static const wl_registry_listener kRegistryListener;
    static const wl_output_listener kOutputListener;

    struct Output {
        std::uint32_t name = 0;
        int scale = 1;    // as last done
        int pending = 1;  // told, not yet done
    };

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::map<wl_output*, Output> outputs_;
    bool connected_ = false;
    int told_ = 1;  // the scale last told through onScale, or found at the start
};

}  // namespace platform::wayland
