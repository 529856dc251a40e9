// The end-to-end tests' eye on a private X server: the whole screen as 8-bit RGB, and the
// visible windows with a given title. One small Xlib program instead of ImageMagick's import
// (about 150 ms of CPU a screen) and an xdotool search plus one xwininfo per window; it stays a
// process of its own so that a stuck or vanished server ends it, never the test.
//
//   tavra_x_probe capture          raw RGB rows of the root window on stdout
//   tavra_x_probe windows TITLE    "id x y width height" per viewable window titled TITLE
//   tavra_x_probe viewable ID      status 0 when window ID is viewable
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// One channel of the visual: where it lies in a pixel and its values scaled to 8 bits, whatever
// its width (8 bits, or 10 on a deep-colour screen).
struct ChannelMap {
    int shift = 0;
    unsigned long max = 0;
    std::vector<unsigned char> to8;

    explicit ChannelMap(unsigned long mask) {
        if (mask == 0) return;
        while (!((mask >> shift) & 1)) ++shift;
        max = mask >> shift;
        for (unsigned long v = 0; v <= max; ++v)
            to8.push_back(static_cast<unsigned char>((v * 255 + max / 2) / max));
    }
    unsigned char operator()(unsigned long pixel) const {
        return max == 0 ? 0 : to8[(pixel >> shift) & max];
    }
};

int Capture(Display* d) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, root, &a)) return 1;
    XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const ChannelMap red(a.visual->red_mask), green(a.visual->green_mask),
        blue(a.visual->blue_mask);
    // Whole words straight from the image where they are in this machine's order; XGetPixel,
    // a call per pixel, otherwise.
    const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(a.width) * a.height * 3);
    std::size_t at = 0;
    for (int y = 0; y < a.height; ++y) {
        const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = 0;
            if (words) {
                std::uint32_t word;
                std::memcpy(&word, row + 4 * x, 4);
                p = word;
            } else {
                p = XGetPixel(image, x, y);
            }
            rgb[at++] = red(p);
            rgb[at++] = green(p);
            rgb[at++] = blue(p);
        }
    }
    XDestroyImage(image);
    return std::fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size() ? 0 : 1;
}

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
    if (command == "capture") return Capture(d.get());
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
