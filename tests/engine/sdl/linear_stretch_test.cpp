// Part of a linear stretch worked out alone gives the bytes SDL's own stretch of the whole writes
// there: up and down in size, from part of a picture, at every edge and corner (SDL's padding) and
// far inside.
#include "engine/sdl/linear_stretch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine::sdl;

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface surface(int w, int h) {
    return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
}

Uint32& at(SDL_Surface& s, int x, int y) { return static_cast<Uint32*>(s.pixels)[y * s.pitch / 4 + x]; }

TEST(LinearStretch, TilesMatchSdlsWholeStretch) {
    if (!exactLinearStretch()) GTEST_SKIP() << "SDL stretches another way on this build";
    Surface src = surface(61, 47);
    Uint32 seed = 12345;
    for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < src->w; ++x) at(*src, x, y) = seed = seed * 1664525u + 1013904223u;
    struct Case {
        SDL_Rect from, dst;  // dst inside a 400 x 300 picture
    };
    const Case cases[] = {
        {{0, 0, 61, 47}, {0, 0, 397, 263}},   // up, the whole picture
        {{0, 0, 61, 47}, {9, 4, 40, 30}},     // down
        {{5, 3, 50, 40}, {17, 11, 173, 97}},  // part of the picture, up across, down and up
        {{0, 0, 61, 47}, {3, 2, 62, 46}},     // nearly one for one
        {{1, 2, 2, 2}, {0, 0, 33, 21}},       // two texels a side: all padding and one pair
        {{0, 0, 61, 47}, {0, 0, 5, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.w << "x" << c.from.h << " -> " << c.dst.w << "x" << c.dst.h);
        Surface sdl = surface(400, 300), ours = surface(400, 300);
        SDL_FillRect(sdl.get(), nullptr, 0);
        SDL_FillRect(ours.get(), nullptr, 0);
        ASSERT_EQ(SDL_SoftStretchLinear(src.get(), &c.from, sdl.get(), &c.dst), 0) << SDL_GetError();
        // Tiles of 13 x 11 pixels, each worked out alone (the last ones narrower, at the edges).
        for (int y = c.dst.y; y < c.dst.y + c.dst.h; y += 11)
            for (int x = c.dst.x; x < c.dst.x + c.dst.w; x += 13) {
                const SDL_Rect part{x, y, std::min(13, c.dst.x + c.dst.w - x), std::min(11, c.dst.y + c.dst.h - y)};
                ASSERT_TRUE(stretchPart(*src, c.from, c.dst, part, &at(*ours, x, y), ours->pitch));
            }
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) wrong += at(*sdl, x, y) != at(*ours, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(LinearStretch, RefusesWhatItCannotMatch) {
    Surface src = surface(8, 8);
    Uint32 out[4] = {};
    const SDL_Rect dst{0, 0, 2, 2};
    EXPECT_FALSE(stretchPart(*src, {0, 0, 1, 8}, dst, dst, out, 8));           // one texel wide
    EXPECT_FALSE(stretchPart(*src, {4, 0, 8, 8}, dst, dst, out, 8));           // past the picture
    EXPECT_FALSE(stretchPart(*src, {0, 0, 8, 8}, dst, {1, 1, 2, 2}, out, 8));  // past the stretch
}

}  // namespace
