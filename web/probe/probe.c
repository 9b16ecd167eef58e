/* The smallest SDL2 page: one window, one cleared frame presented. The browser test loads it beside
   the game to compare how long each takes to show its first frame. */
#include <SDL.h>
#include <emscripten.h>

static SDL_Renderer* renderer;

static void frame(void) {
    SDL_SetRenderDrawColor(renderer, 40, 44, 70, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    EM_ASM({
        if (Module['probeStarted']) Module['probeStarted']();
    });
    emscripten_cancel_main_loop();
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 640, 360, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
