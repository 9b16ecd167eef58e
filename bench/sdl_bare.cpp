// The peer of the window benchmarks: a bare SDL2 program that opens a window like the game's
// (1280 x 720, resizable, high-DPI) and presents cleared frames. It says when its first frame is out
// with the same line the game writes.
//
//   bench_sdl_bare               presents one frame and quits (bench_sdl_startup)
//   bench_sdl_bare --seconds S   presents a frame every display refresh for S seconds, paced as the
//                                game paces its own (vsync where the renderer waits for it, else a
//                                sleep to the next frame), then says "Frames presented: N." (bench_sdl_idle)
//
// SDL_RENDER_DRIVER picks the renderer as for the game.
#include <SDL2/SDL.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    double seconds = 0.0;
    if (argc == 3 && std::string_view(argv[1]) == "--seconds") {
        const std::string_view v = argv[2];
        const auto r = std::from_chars(v.data(), v.data() + v.size(), seconds);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(seconds >= 0.0 && seconds <= 86400.0)) {
            std::fprintf(stderr, "bad value for --seconds: %s\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "Usage: %s [--seconds S]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!r) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // As the game judges it: the software renderer says it waits for vsync but does not.
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && std::strcmp(info.name, "software") != 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : 60;
    const double budget = 1.0 / hz;
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    auto now = [&] { return double(SDL_GetPerformanceCounter() - start) / double(freq); };
    long long frames = 0;
    bool quit = false;
    do {
        const double frameStart = now();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(r, 0x4F, 0xB4, 0xF2, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        if (++frames == 1) {
            std::fprintf(stderr, "First frame presented.\n");
            std::fflush(stderr);
        }
        if (!vsync) {
            const double left = budget - (now() - frameStart);
            if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
        }
    } while (!quit && now() < seconds);
    if (seconds > 0.0) std::fprintf(stderr, "Frames presented: %lld.\n", frames);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
