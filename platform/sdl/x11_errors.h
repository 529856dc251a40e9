// The X11 side of the SDL backend: errors about windows that are gone, windows destroyed by other
// clients, and the lock state of key presses.
#pragma once

#include <optional>

struct SDL_Window;
union SDL_Event;

namespace platform::sdl {

// Installs, once, an X error handler in front of SDL's. Another client may destroy our windows
// at any moment (a window manager, `xdotool windowclose`), and SDL wakes its event wait by
// sending to a window that may just have gone: requests on a window that no longer exists
// fail with BadWindow or BadDrawable, which are ignored. Other errors go on to the handler that
// was there before. A connection lost for good (the X server gone) ends the program with one
// line and status 1: Xlib allows no way back to the loop from there.
void TolerateLateWindowErrors();

// Lets SDL hand over, of all the X events it reads, only the destruction of windows and key
// presses.
void WatchWindowDestruction();
// The X window behind an SDL window; 0 when it is not on X11.
unsigned long X11Window(SDL_Window* window);
// The X window that an event from WatchWindowDestruction reports destroyed; 0 for any other event.
unsigned long DestroyedX11Window(const SDL_Event& event);
// For a key press from WatchWindowDestruction, whether Num Lock was on as it was pressed;
// nothing for any other event. SDL learns of Num Lock only from the Num Lock presses it reads
// and from focus changes, not from another program switching it (numlockx); the server says it
// in every key event.
std::optional<bool> NumLockAtKeyPress(const SDL_Event& event);

}  // namespace platform::sdl
