// Which display server the game talks to, decided from the environment alone.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The variables that name a display; an unset or empty variable is nullopt.
struct DisplayEnvironment {
    std::optional<std::string> display;         // DISPLAY: an X11 server
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY: a compositor's socket name
    std::optional<std::string>
        waylandSocket;  // WAYLAND_SOCKET: a connected socket from the compositor
    std::optional<std::string> videoDriver;  // SDL_VIDEODRIVER: the user's own choice
    std::optional<std::string> backend;      // TAVRA_BACKEND: "wayland" (native) or "sdl"
};

struct DisplayChoice {
    std::string driver;          // SDL's video driver name(s) to start; empty when there is none
    std::string error;           // one line for the player when driver is empty
    bool nativeWayland = false;  // the game's own Wayland backend instead of SDL's video
};

// X11 comes first when both are there: on a Wayland desktop that is XWayland, which takes the
// frame without OpenGL. A Wayland-only desktop gets the native backend, which needs no OpenGL
// either. A driver the user named is taken as it is, through SDL; TAVRA_BACKEND forces either
// path over everything else.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment);

DisplayEnvironment ProcessDisplayEnvironment();

}  // namespace platform
