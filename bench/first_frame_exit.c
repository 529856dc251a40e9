/* Preloaded into any SDL2 program: ends it the moment its first frame reaches the display. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

/* The frame is handed to the X server before the program ends, so what is timed includes
   presenting it. */
int SDL_UpdateWindowSurface(SDL_Window *window) {
    int (*real)(SDL_Window *) = (int (*)(SDL_Window *))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real ? real(window) : -1;
    _exit(result == 0 ? 0 : 3);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window *window, const SDL_Rect *rects, int count) {
    int (*real)(SDL_Window *, const SDL_Rect *, int) = (int (*)(SDL_Window *, const SDL_Rect *, int))dlsym(
        RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = real ? real(window, rects, count) : -1;
    _exit(result == 0 ? 0 : 3);
}
