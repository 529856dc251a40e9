// The registry's globals bound at the versions the game speaks, and the outputs followed.
#include "platform/wayland/connection.h"

#include <algorithm>
#include <string_view>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {
// The compositor pings through xdg_wm_base and may treat a client that never pongs as
// unresponsive; answering needs no state, so the listener ignores its data pointer.
const xdg_wm_base_listener kWmBaseListener{
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};
}  // namespace

const wl_registry_listener Connection::kRegistryListener{OnGlobal, OnGlobalRemove};

// Only the done and scale events matter here; the geometry, mode, name and description events are
// taken and dropped, since the listener needs an entry for every event.
const wl_output_listener Connection::kOutputListener{
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    OnOutputDone,
    OnOutputScale,
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {}};

Connection::~Connection() {
    for (auto& [output, info] : outputs_) wl_output_destroy(output);
    if (seat_) wl_seat_destroy(seat_);
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool Connection::Connect(std::string& error) {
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
    // The scale found now is the baseline, and connected_ opens the gate in OnOutputDone, so
    // onScale is called only for later changes and never during Connect's own roundtrips.
    told_ = MaxScale();
    connected_ = true;
    return true;
}

// Gives 1 with no outputs, and never less than 1: outputs at scales 1 and 2 give 2.
int Connection::MaxScale() const {
    int most = 1;
    for (const auto& [output, info] : outputs_) most = std::max(most, info.scale);
    return most;
}

void Connection::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    // Binds at the lower of the offered and the spoken version: a compositor offering
    // wl_compositor version 6 gets 4, and one offering 3 gets 3.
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
        if (self->onSeat) self->onSeat(self->seat_);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        // The entry keeps the global's name, which is all that OnGlobalRemove is given to find it
        // by.
        self->outputs_[output] = Output{name};
        wl_output_add_listener(output, &kOutputListener, self);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        self->decorations_ = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    }
}

void Connection::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    // Only outputs are searched; the removal of any other global is ignored.
    for (auto it = self->outputs_.begin(); it != self->outputs_.end(); ++it) {
        if (it->second.name != name) continue;
        wl_output_destroy(it->first);
        self->outputs_.erase(it);
        // With a null output, OnOutputDone only recomputes the largest scale, and tells onScale if
        // removing this output lowered it.
        OnOutputDone(self, nullptr);
        return;
    }
}

void Connection::OnOutputScale(void* data, wl_output* output, std::int32_t scale) {
    // Held as pending until the output's done event; a zero or negative scale counts as 1.
    static_cast<Connection*>(data)->outputs_[output].pending = std::max(scale, 1);
}

// An output's properties take effect together, at its done event.
void Connection::OnOutputDone(void* data, wl_output* output) {
    auto* self = static_cast<Connection*>(data);
    if (output) {
        Output& info = self->outputs_[output];
        info.scale = info.pending;
    }
    const int scale = self->MaxScale();
    // Nothing is told before Connect finishes, or when the largest is unchanged: one output going
    // from 1 to 2 while another stays at 2 tells nothing.
    if (!self->connected_ || scale == self->told_) return;
    self->told_ = scale;
    if (self->onScale) self->onScale(scale);
}

}  // namespace platform::wayland
