/* Preloaded into any SDL2 or Wayland program: ends it the moment its first frame reaches the
 * display. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

/* The frame is handed to the X server before the program ends, so what is timed includes
   presenting it. */
int SDL_UpdateWindowSurface(SDL_Window* window) {
    int (*real)(SDL_Window*) = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real ? real(window) : -1;
    _exit(result == 0 ? 0 : 3);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    int (*real)(SDL_Window*, const SDL_Rect*, int) = (int (*)(
        SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = real ? real(window, rects, count) : -1;
    _exit(result == 0 ? 0 : 3);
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
    if (first_frame_committed) _exit(result >= 0 ? 0 : 3);
    return result;
}
