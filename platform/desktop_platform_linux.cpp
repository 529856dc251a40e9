// On Linux the desktop backend is SDL's on X11 and the game's own on a Wayland-only desktop.
#include "platform/desktop_platform.h"

#include "platform/diagnostic.h"
#include "platform/display_choice.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/wayland/wayland_platform.h"

namespace platform {

struct DesktopStartup::Changes {
    SdlStartupEnvironment environment;
};

DesktopStartup::DesktopStartup() : changes_(std::make_unique<Changes>()) {}
DesktopStartup::~DesktopStartup() = default;

std::unique_ptr<Platform> CreateDesktopPlatform(std::string& error) {
    if (ChooseDisplay(ProcessDisplayEnvironment()).nativeWayland)
        return CreateWaylandPlatform(error);
    return CreateSdlPlatform(error);
}

// A Linux player starts the game from a terminal or a launcher that keeps stderr.
void ShowFatal(const std::string& reason) { Diagnose(reason); }

}  // namespace platform
