// Picks the display path from DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET, SDL_VIDEODRIVER and
// TAVRA_BACKEND.
#include "platform/display_choice.h"

#include <cstdlib>

namespace platform {

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment) {
    const bool wayland = environment.waylandDisplay || environment.waylandSocket;
    // TAVRA_BACKEND=wayland wins over a set SDL_VIDEODRIVER or DISPLAY and forces the native
    // backend.
    if (environment.backend == "wayland") return {"wayland", "", true};
    const bool sdl = environment.backend == "sdl";
    if (environment.videoDriver) return {*environment.videoDriver, ""};
    if (environment.display) return {"x11", ""};
    // Reached only with neither SDL_VIDEODRIVER nor DISPLAY set. TAVRA_BACKEND=sdl keeps SDL's own
    // Wayland driver (nativeWayland false); any other value, or none, gives the native backend.
    if (wayland) return {"wayland", "", !sdl};
    return {"", "cannot open the display: no X11 or Wayland display (is DISPLAY set?)"};
}

DisplayEnvironment ProcessDisplayEnvironment() {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // An empty value counts as unset, so DISPLAY= with WAYLAND_DISPLAY set picks Wayland, not
        // X11.
        if (value == nullptr || *value == '\0') return std::nullopt;
        return value;
    };
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("WAYLAND_SOCKET"),
            variable("SDL_VIDEODRIVER"), variable("TAVRA_BACKEND")};
}

}  // namespace platform
