// The native Wayland backend of the platform interface: libwayland-client, xdg-shell, wl_shm
// and xkbcommon, with SDL only for sound.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when no compositor answers or it lacks what the game
// needs (xdg-shell, wl_shm).
std::unique_ptr<Platform> CreateWaylandPlatform(std::string& error);

}  // namespace platform
