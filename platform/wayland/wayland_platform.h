// The native Wayland backend of the platform interface: libwayland-client, xdg-shell, wl_shm
// and xkbcommon, with SDL only for sound.
//
// Implements every call: toplevels drawn from wl_shm buffers at the output's integer scale, a
// frame lent from the backend's own copy, cursors from the Xcursor theme, the wait on the
// display, the opener's verdicts and the quit signals, keys repeated at the compositor's rate,
// the monotonic clock and the POSIX local time, the WAVE bytes played through SDL's audio (the
// name only labels diagnostics), and the desktop's opener. Failure: the connection to the
// compositor lost. Lacks: the icon of a WindowRequest (Wayland has no protocol for it; the
// desktop entry's icon shows through the app id), a box's place (the compositor's), the
// desktop's double-click settings (GTK's defaults stand in), and the dialog's text and icon of
// a WindowRequest (the toolkit paints the box itself).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when no compositor answers or it lacks what the game
// needs (xdg-shell, wl_shm).
std::unique_ptr<Platform> CreateWaylandPlatform(std::string& error);

}  // namespace platform
