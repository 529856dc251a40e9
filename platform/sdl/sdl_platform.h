// The desktop backend of the platform interface, on SDL2 (X11, or SDL's own Wayland driver when
// asked for).
//
// Implements every call: windows presented through their window surfaces (on a deep-colour X
// screen and on SDL's Wayland driver a renderer stands behind the surface), a frame lent
// straight from the surface on X11, SDL's system cursors, the wait on SDL's event queue with X11
// window destruction and the opener's verdicts fed into it, SDL's tick count and the POSIX local
// time, the WAVE bytes played through SDL's audio device (the name only labels diagnostics),
// and the desktop's opener (xdg-open). OpenWindow waits for the window to be mapped, up to 5 s
// for the main window and 1 s for a box. Failure: a window whose surface SDL can no longer give.
// Lacks: a cursor per window (SDL has one for all), and the dialog's text and icon of a
// WindowRequest (the toolkit paints the box itself).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// Makes SDL's start-up cheaper while it lives. SDL opens Xlib's input method, which parses the
// locale's whole compose table (most of SDL_Init's work); the game takes no text, and keys
// (arrows, keypad, auto-repeat, any layout) come from the keyboard map, not from that table,
// so the table is pointed at an empty file. The environment is changed, so create this before
// the program starts any thread and destroy it once those threads have ended again, after
// CreateSdlPlatform: the player's own setting is back before the game can start a program.
class SdlStartupEnvironment {
public:
    SdlStartupEnvironment();
    ~SdlStartupEnvironment();
    SdlStartupEnvironment(const SdlStartupEnvironment&) = delete;
    SdlStartupEnvironment& operator=(const SdlStartupEnvironment&) = delete;

private:
    std::optional<std::string> saved_;
};

// Null, with a one-line reason in error, when there is no display to open.
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error);

}  // namespace platform
