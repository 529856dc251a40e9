// The end-to-end tests' list of the windows on a private X server: one small Xlib program instead
// of an xdotool search plus one xwininfo per window found. It stays a process of its own so that
// a stuck or vanished server ends it, never the test.
//
//   tavra_x_probe windows TITLE    "id x y width height" per viewable window titled TITLE
//   tavra_x_probe viewable ID      status 0 when window ID is viewable
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The window's title as xdotool reads it: _NET_WM_NAME, else WM_NAME.
std::string Title(Display* d, Window w) {
    static const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    if (data != nullptr) XFree(data);
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

void ListTitled(Display* d, Window w, const std::string& title) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && Title(d, w) == title) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        std::printf("%lu %d %d %d %d\n", w, x, y, a.width, a.height);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) ListTitled(d, children[i], title);
    if (children != nullptr) XFree(children);
}

// A window may go away between listing and asking; that is not a reason to stop.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d) return 1;
    XSetErrorHandler(IgnoreErrors);
    const std::string command = argv[1];
    if (command == "windows" && argc == 3) {
        ListTitled(d.get(), DefaultRootWindow(d.get()), argv[2]);
        return 0;
    }
    if (command == "viewable" && argc == 3) {
        XWindowAttributes a;
        const Window w = std::strtoul(argv[2], nullptr, 0);
        return XGetWindowAttributes(d.get(), w, &a) && a.map_state == IsViewable ? 0 : 1;
    }
    return 2;
}
