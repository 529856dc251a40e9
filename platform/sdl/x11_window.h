// What SDL leaves out of an X11 main window: Motif function hints, and the desktop's Xft.dpi.
#pragma once

#include <optional>

struct SDL_Window;

namespace platform::sdl {

// Tells the window manager the window may be moved, minimised and closed, never maximised or
// resized. Nothing happens on other video drivers.
void ForbidMaximise(SDL_Window* window);

// Xft.dpi from the X server's resource database (what xrdb loaded for the session), if set.
std::optional<double> X11XftDpi(SDL_Window* window);

}  // namespace platform::sdl
