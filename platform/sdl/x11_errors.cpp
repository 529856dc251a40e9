// The X error filter: SDL sends wake-up messages to a window from a second connection, which
// can reach the server just after the window was destroyed; Xlib's default answer is exit(1).
#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform::sdl {
namespace {

XErrorHandler g_previous = nullptr;

int FilterErrors(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_previous != nullptr ? g_previous(display, error) : 0;
}

}  // namespace

void TolerateLateWindowErrors() {
    static const bool installed = [] {
        g_previous = XSetErrorHandler(FilterErrors);
        return true;
    }();
    (void)installed;
}

}  // namespace platform::sdl
