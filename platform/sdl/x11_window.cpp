// Motif hints and the resource database of the X server that an SDL window lives on.
#include "platform/sdl/x11_window.h"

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

void ForbidMaximise(SDL_Window* window) {
    const auto info = X11Info(window);
    if (!info) return;
    // The _MOTIF_WM_HINTS layout that window managers read: flags, functions, decorations,
    // input mode, status.
    constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
    constexpr long kMove = 1L << 2, kMinimise = 1L << 3, kClose = 1L << 5;
    constexpr long kAllDecorations = 1L << 0;
    const long hints[5] = {kFunctions | kDecorations, kMove | kMinimise | kClose, kAllDecorations,
                           0, 0};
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

}  // namespace platform::sdl
