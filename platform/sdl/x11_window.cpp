// Motif hints, the resource database and the mapping of the X11 window under an SDL window.
#include "platform/sdl/x11_window.h"

#include <poll.h>

#include <algorithm>
#include <iterator>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/scale.h"

namespace platform::sdl {
namespace {

std::optional<SDL_SysWMinfo> X11Info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return info;
}

}  // namespace

void ForbidMaximise(SDL_Window* window, bool minimisable) {
    const auto info = X11Info(window);
    if (!info) return;
    // The _MOTIF_WM_HINTS layout that window managers read: flags, functions, decorations,
    // input mode, status.
    constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
    constexpr long kMove = 1L << 2, kMinimise = 1L << 3, kClose = 1L << 5;
    constexpr long kAllDecorations = 1L << 0;
    const long hints[5] = {kFunctions | kDecorations,
                           kMove | (minimisable ? kMinimise : 0) | kClose, kAllDecorations, 0, 0};
    Display* display = info->info.x11.display;
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info->info.x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
}

std::optional<double> X11XftDpi(SDL_Window* window) {
    const auto info = X11Info(window);
    if (!info) return std::nullopt;
    const char* resources = XResourceManagerString(info->info.x11.display);
    if (!resources) return std::nullopt;
    return XftDpi(resources);
}

MapResult MapWindow(SDL_Window* window, std::chrono::milliseconds bound) {
    const auto info = X11Info(window);
    if (!info) return MapResult::NotX11;
    Display* display = info->info.x11.display;
    const ::Window xwindow = info->info.x11.window;
    constexpr auto kRepeat = std::chrono::milliseconds(500);
    const auto start = std::chrono::steady_clock::now();
    auto nextRequest = start;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextRequest) {
            XMapRaised(display, xwindow);
            nextRequest = now + kRepeat;
        }
        // A round trip: the map state is the server's own, and the MapNotify stays queued for
        // SDL.
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, xwindow, &attributes)) return MapResult::Pending;
        if (attributes.map_state != IsUnmapped) return MapResult::Mapped;
        if (now - start >= bound) return MapResult::Pending;
        // Events arriving end the pause early; the map is among them.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 5);
    }
}

bool DeepColourScreen() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    bool deep = false;
    if (const auto info = X11Info(probe)) {
        Display* display = info->info.x11.display;
        const int screen = DefaultScreen(display);
        deep = DefaultVisual(display, screen)->c_class == TrueColor &&
               DefaultDepth(display, screen) > 24;
    }
    if (probe) SDL_DestroyWindow(probe);  // never shown: nothing to wait for
    return deep;
}

void TakeFocus(SDL_Window* window) {
    const auto info = X11Info(window);
    if (!info) return;
    Display* display = info->info.x11.display;
    const ::Window xwindow = info->info.x11.window;
    // A window manager names itself on the root window and hands the focus out itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    if (managed) return;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsViewable)
        return;  // the server refuses the focus to a window not shown
    XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
    XFlush(display);
}

bool KeyHeld(SDL_Window* window) {
    const auto info = X11Info(window);
    if (!info) return false;
    char keys[32] = {};
    XQueryKeymap(info->info.x11.display, keys);
    return std::any_of(std::begin(keys), std::end(keys), [](char bits) { return bits != 0; });
}

void DestroyWindow(SDL_Window* window) {
    if (const auto info = X11Info(window)) {
        // SDL hides a window before destroying it and, where it believes it mapped, waits for its
        // UnmapNotify with no bound. For a window another client destroyed it reads an unset
        // answer to "mapped?" and no UnmapNotify ever comes. One put at the head of the queue
        // ends that wait at once; when SDL does not wait, it drops the event as one for a window
        // it no longer knows.
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.display = info->info.x11.display;
        unmap.xunmap.event = info->info.x11.window;
        unmap.xunmap.window = info->info.x11.window;
        XPutBackEvent(info->info.x11.display, &unmap);
    }
    SDL_DestroyWindow(window);
}

}  // namespace platform::sdl
