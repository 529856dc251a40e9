/* Preloaded into any SDL2 or Wayland program: ends it the moment its first frame reaches the
 * display. With FIRST_FRAME_SMAPS set to a file name, it first copies /proc/self/smaps there, to
 * show where the resident memory is at that moment. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static void finish(int status) {
    const char* copy = getenv("FIRST_FRAME_SMAPS");
    if (copy && *copy) {
        int in = open("/proc/self/smaps", O_RDONLY);
        int out = open(copy, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char buffer[65536];
        ssize_t n;
        while (in >= 0 && out >= 0 && (n = read(in, buffer, sizeof buffer)) > 0)
            if (write(out, buffer, (size_t)n) != n) break;
        if (in >= 0) close(in);
        if (out >= 0) close(out);
    }
    _exit(status);
}

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

/* The frame is handed to the X server before the program ends, so what is timed includes
   presenting it. */
int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*real)(SDL_Window*) = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real ? real(window) : -1;
    finish(result == 0 ? 0 : 3);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    int (*real)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = real ? real(window, rects, count) : -1;
    finish(result == 0 ? 0 : 3);
}

/* Wayland clients of their own (the game's native backend): the first commit of the first
   surface made, with a buffer attached, ends the program once the compositor has been sent it. */
struct wl_proxy;
struct wl_interface {
    const char* name;
};
union wl_argument {
    void* o;
};

static struct wl_proxy* first_surface;
static int first_buffer_attached, first_frame_committed;

struct wl_proxy* wl_proxy_marshal_array_flags(struct wl_proxy* proxy, unsigned opcode,
                                              const struct wl_interface* interface,
                                              unsigned version, unsigned flags,
                                              union wl_argument* args) {
    struct wl_proxy* (*real)(struct wl_proxy*, unsigned, const struct wl_interface*, unsigned,
                             unsigned, union wl_argument*) =
        (struct wl_proxy * (*)(struct wl_proxy*, unsigned, const struct wl_interface*, unsigned,
                               unsigned, union wl_argument*))
            dlsym(RTLD_NEXT, "wl_proxy_marshal_array_flags");
    const char* (*class_of)(struct wl_proxy*) =
        (const char* (*)(struct wl_proxy*))dlsym(RTLD_NEXT, "wl_proxy_get_class");
    const char* class_name = class_of ? class_of(proxy) : "";
    enum { CREATE_SURFACE = 0, ATTACH = 1, COMMIT = 6 };
    if (proxy == first_surface && opcode == ATTACH) first_buffer_attached = args[0].o != 0;
    if (proxy == first_surface && opcode == COMMIT && first_buffer_attached)
        first_frame_committed = 1;
    struct wl_proxy* made = real(proxy, opcode, interface, version, flags, args);
    if (!first_surface && opcode == CREATE_SURFACE && class_name[0] == 'w' &&
        !__builtin_strcmp(class_name, "wl_compositor"))
        first_surface = made;
    return made;
}

struct wl_display;
int wl_display_flush(struct wl_display* display) {
    int (*real)(struct wl_display*) =
        (int (*)(struct wl_display*))dlsym(RTLD_NEXT, "wl_display_flush");
    int result = real ? real(display) : -1;
    if (first_frame_committed) finish(result >= 0 ? 0 : 3);
    return result;
}
