// The least an SDL2 program does to show a 761 x 562 frame: the yardstick for the game's start-up.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct WindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

}  // namespace

int main(int, char**) {
    // Presented the way the game presents, through the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SdlSession session;
    std::unique_ptr<SDL_Window, WindowDestroy> window(SDL_CreateWindow(
        "minimal_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 761, 562, 0));
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window.get()) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
    SDL_UpdateWindowSurface(window.get());

    // Same end as the game's measured run: straight out after the first frame.
    const char* exitNow = std::getenv("TAVRA_EXIT_AFTER_FIRST_FRAME");
    if (exitNow && *exitNow && std::string_view(exitNow) != "0") std::_Exit(0);
    return 0;
}
