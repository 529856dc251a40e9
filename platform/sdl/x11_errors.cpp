// The X error filter and the watch on destroyed windows, through SDL's window-system events.
#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <string>

#include "platform/diagnostic.h"

namespace platform::sdl {
namespace {

XErrorHandler g_previous = nullptr;

int FilterErrors(Display* display, XErrorEvent* error) {
    // Xlib's own answer to any error is to end the program; a window that vanished is no
    // reason to.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return g_previous != nullptr ? g_previous(display, error) : 0;
}

// Xlib lets no program go on once its connection is gone: this handler must not return. So the
// fault is said here, as the program's one line, and the program ends at once with status 1;
// exit() would run handlers that may touch the dead connection again.
int EndOnLostConnection(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    platform::Diagnose(std::string("lost the connection to the X display \"") +
                       (name != nullptr ? name : "") + "\"");
    _exit(1);
}

// Runs on the thread that pumps SDL's events, for every event before it is queued.
int KeepDestructionAndKeyPresses(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    return message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
           (message->msg.x11.event.type == DestroyNotify ||
            message->msg.x11.event.type == KeyPress);
}

}  // namespace

void TolerateLateWindowErrors() {
    static const bool installed = [] {
        g_previous = XSetErrorHandler(FilterErrors);
        XSetIOErrorHandler(EndOnLostConnection);
        return true;
    }();
    (void)installed;
}

void WatchWindowDestruction() {
    SDL_SetEventFilter(KeepDestructionAndKeyPresses, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

unsigned long X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

unsigned long DestroyedX11Window(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 ||
        event.syswm.msg->msg.x11.event.type != DestroyNotify)
        return 0;
    return event.syswm.msg->msg.x11.event.xdestroywindow.window;
}

std::optional<bool> NumLockAtKeyPress(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 ||
        event.syswm.msg->msg.x11.event.type != KeyPress)
        return std::nullopt;
    const XKeyEvent& key = event.syswm.msg->msg.x11.event.xkey;
    // The modifier bit Num Lock sets is the keyboard map's choice (Mod2 almost everywhere).
    const unsigned mask = XkbKeysymToModifiers(key.display, XK_Num_Lock);
    if (mask == 0) return std::nullopt;
    return (key.state & mask) != 0;
}

}  // namespace platform::sdl
