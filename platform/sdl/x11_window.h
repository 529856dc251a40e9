// What SDL leaves out of an X11 main window: Motif function hints, the desktop's Xft.dpi, and a
// show that cannot hang.
#pragma once

#include <chrono>
#include <optional>

struct SDL_Window;

namespace platform::sdl {

// Tells the window manager the window may be moved, closed and, when `minimisable` (the main
// window, never a box, which would leave the game frozen with nothing to show), minimised; never
// maximised or resized. Nothing happens on other video drivers.
void ForbidMaximise(SDL_Window* window, bool minimisable);

// Xft.dpi from the X server's resource database (what xrdb loaded for the session), if set.
std::optional<double> X11XftDpi(SDL_Window* window);

enum class MapResult { NotX11, Mapped, Pending };

// Asks for the window to be shown and waits up to `bound` until it is. SDL_ShowWindow waits for
// the map with no bound, and a window manager that drops the request (openbox does while it
// starts) would hang the game before its first frame; here the request is repeated every half
// second instead. Pending: SDL marks the window shown when the map comes, later.
MapResult MapWindow(SDL_Window* window, std::chrono::milliseconds bound);

// Whether the X screen's default visual is true colour deeper than 24 bits (30-bit deep colour),
// which SDL names no pixel format for.
bool DeepColourScreen();

// Gives the window the keyboard where no window manager does so: on a bare X server the focus
// of a box that closes goes nowhere, and a press does not move it. Nothing under a window manager.
void TakeFocus(SDL_Window* window);

// Whether the X server holds any key down, whichever window it goes to.
bool KeyHeld(SDL_Window* window);

// SDL_DestroyWindow that cannot hang on a window another client destroyed first.
void DestroyWindow(SDL_Window* window);

}  // namespace platform::sdl
