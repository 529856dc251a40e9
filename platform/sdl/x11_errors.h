// The X11 side of the SDL backend: errors about windows that are gone, and windows destroyed by
// other clients.
#pragma once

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

// Lets SDL hand over, of all the X events it reads, only the destruction of windows.
void WatchWindowDestruction();
// The X window behind an SDL window; 0 when it is not on X11.
unsigned long X11Window(SDL_Window* window);
// The X window that an event from WatchWindowDestruction reports destroyed; 0 for any other event.
unsigned long DestroyedX11Window(const SDL_Event& event);

}  // namespace platform::sdl
