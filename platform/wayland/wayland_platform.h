// The native Wayland backend of the platform interface: libwayland-client, xdg-shell, wl_shm and
// xkbcommon; the sound from platform/sound.
//
// Implements every call: toplevels drawn from wl_shm buffers at the output's integer scale
// (followed when it changes), a frame lent from the backend's own copy, title bars from the
// compositor where it offers xdg-decoration and else drawn by the toolkit (WantsTitleBars, with
// moving and minimising through xdg_toplevel, and the activated state for their look), cursors
// from the Xcursor theme, the pointer, a finger on a touch screen as the left button, keys
// repeated at the compositor's rate, the wait on the display, the opener's verdicts and the quit
// signals, the monotonic clock and the POSIX local time, the WAVE bytes played (the name only
// labels diagnostics), and the desktop's opener. Failure: the connection to the compositor lost.
// Lacks: the icon of a WindowRequest (Wayland has no protocol for it; the desktop entry's icon
// shows through the app id), a box's place (the compositor's), the desktop's double-click
// settings (none reach a Wayland client: the shared rule stands in), and the dialog's text and
// icon of a WindowRequest (the toolkit paints the box itself).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Null, with a one-line reason in error, when no compositor answers or it lacks what the game
// needs (xdg-shell, wl_shm).
std::unique_ptr<Platform> CreateWaylandPlatform(std::string& error);

}  // namespace platform
