// The draw warm-up: every kind is drawn once, only at the spot it is given (the frame paints over
// it), and the window is the render target again after each step.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/sdl/window.h"

namespace {

using engine::sdl::DrawWarmUp;

constexpr Uint32 kFill = 0xFF3B2D5Cu;  // ARGB
constexpr int kWidth = 64, kHeight = 48;

std::vector<Uint32> readBack(SDL_Renderer* r) {
    std::vector<Uint32> px(size_t(kWidth) * kHeight);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kWidth * 4);
    for (Uint32& p : px) p |= 0xFF000000u;  // the window's alpha is not the question
    return px;
}

// A hidden window drawn through OpenGL; skipped where there is none (and in sanitizer builds: the
// GL driver keeps allocations the leak checker would report).
struct OpenGLWindow : ::testing::Test {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool video = false;

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "no OpenGL in sanitizer builds";
#else
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (video) window = SDL_CreateWindow("warm-up", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info;
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")
            GTEST_SKIP() << "no OpenGL here";
#endif
    }
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    void clear() {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0x3B, 0x2D, 0x5C, 0xFF);
        SDL_RenderClear(renderer);
    }
};

TEST_F(OpenGLWindow, TheWarmUpDrawsEveryKindOnlyAtItsSpotAndLeavesTheWindowTheTarget) {
    clear();
    const std::vector<Uint32> before = readBack(renderer);
    DrawWarmUp warmUp(renderer);
    ASSERT_FALSE(warmUp.done());
    const SDL_Point spot{40, 30};
    int steps = 0;
    for (; !warmUp.done() && steps < 1000; ++steps) {
        warmUp.step(spot, 0.0);  // one kind a step
        EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    }
    EXPECT_TRUE(warmUp.done());
    EXPECT_GT(steps, 1);
    const std::vector<Uint32> after = readBack(renderer);
    ASSERT_EQ(before.size(), after.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x == spot.x && y == spot.y) continue;
            ASSERT_EQ(after[size_t(y) * kWidth + size_t(x)], before[size_t(y) * kWidth + size_t(x)])
                << "pixel " << x << ", " << y;
        }
    EXPECT_NE(after[size_t(spot.y) * kWidth + size_t(spot.x)], kFill) << "the spot was drawn at";
}

TEST(DrawWarmUp, TheSoftwareRendererHasNothingToWarmUp) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_FillRect(surface, nullptr, kFill);
    DrawWarmUp warmUp(renderer);
    EXPECT_TRUE(warmUp.done());
    warmUp.step({10, 10}, 1.0);
    SDL_RenderFlush(renderer);
    const Uint32* px = static_cast<const Uint32*>(surface->pixels);
    for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(px[i], kFill);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
