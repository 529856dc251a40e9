// Picks the SDL video driver from DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET and SDL_VIDEODRIVER.
#include "platform/sdl/display_choice.h"

#include <cstdlib>

namespace platform::sdl {

// There is no TAVRA_BACKEND here. SDL_VIDEODRIVER is taken as given; otherwise X11 is used
// whenever DISPLAY is set, even beside a Wayland display; otherwise SDL's Wayland driver.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment) {
    if (environment.videoDriver) return {*environment.videoDriver, ""};
    if (environment.display) return {"x11", ""};
    if (environment.waylandDisplay || environment.waylandSocket) return {"wayland", ""};
    return {"", "cannot open the display: no X11 or Wayland display (is DISPLAY set?)"};
}

DisplayEnvironment ProcessDisplayEnvironment() {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // An empty value counts as unset, so DISPLAY= with no Wayland variable gives the error
        // line.
        if (value == nullptr || *value == '\0') return std::nullopt;
        return value;
    };
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("WAYLAND_SOCKET"),
            variable("SDL_VIDEODRIVER")};
}

}  // namespace platform::sdl
