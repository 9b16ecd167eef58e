// Where a mask picture's coverage is known: the rows a picture is made with say truly where it
// shows and where it is solid white, and a mask split by them calls no pixel full or empty that
// the renderer could sample any other texel for, while still calling most of a big disc known.
#include "engine/sdl/mask_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/sdl/raster_worker.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace engine::sdl;

namespace {

// Each picture is written as an SVG, rasterised at 77 x 77, and its pixels are compared with the
// runs recorded for each row. The checks on a run go one way only, so rows that claim too little
// solid white would pass them; the bounds on the total catch that.
TEST(PictureRows, SayWhereEachRowShowsAndIsSolidWhite) {
    const test_support::TempFolder folder("vr-mask-rows");
    const struct {
        const char* name;
        const char* svg;
        // For the disc the lower bound is 77 * 77 * 3 / 4 = 4446, close under the disc's own area
        // of about 4656 pixels. The ring asks for just 1, since a row holds a single solid run and
        // cannot name both sides of the hole.
        int solidAtLeast, solidAtMost;  // pixels in the rows' solid runs
    } pictures[] = {
        {"disc", R"(<circle cx="50" cy="50" r="50" fill="#FFFFFF"/>)", 77 * 77 * 3 / 4, 77 * 77},
        {"ring", R"(<circle cx="50" cy="50" r="40" fill="none" stroke="#FFFFFF" stroke-width="16"/>)", 1, 77 * 77},
        {"tinted", R"(<rect x="10" y="0" width="80" height="100" fill="#FF8000"/>)", 0, 0},  // opaque, not white
        {"veil", R"(<rect x="0" y="0" width="100" height="100" fill="#FFFFFF" fill-opacity="0.5"/>)", 0, 0},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const fs::path file = folder.path() / (std::string(p.name) + ".svg");
        std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" << p.svg
                            << "</svg>";
        // Padding adds a border to the surface but not to the rows: width and row count stay 77,
        // and picture pixel (0, 0) lies at (pad, pad) on the surface.
        for (const int pad : {0, 2}) {
            const RasterResult r = RasterWorker::make({file.string(), {77, 77}, pad});
            ASSERT_TRUE(r.surface && r.alpha) << r.error;
            const SDL_Surface* s = r.surface.get();
            ASSERT_EQ(r.alpha->width, 77);
            ASSERT_EQ(r.alpha->rows.size(), 77u);
            int solid = 0;
            for (int y = 0; y < 77; ++y) {
                const AlphaRow& row = r.alpha->rows[size_t(y)];
                // The pitch is in bytes, so the row is stepped to through Uint8 before the cast;
                // the last pad is then counted in pixels.
                const auto* px =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + (y + pad) * s->pitch) + pad;
                for (int x = 0; x < 77; ++x) {
                    const bool shown = x >= row.shownFrom && x < row.shownTo;
                    // Within this loop the name hides the running count, which is added to after
                    // the loop.
                    const bool solid = x >= row.solidFrom && x < row.solidTo;
                    // A transparent pixel inside the shown run is allowed, as in the ring's hole;
                    // a visible one outside it is not.
                    EXPECT_TRUE(shown || px[x] >> 24 == 0) << x << "," << y;
                    EXPECT_TRUE(!solid || px[x] == 0xFFFFFFFFu) << x << "," << y;
                }
                // An empty run has no end pixels to read. For the others this keeps the run tight:
                // a row claiming its full width would otherwise pass.
                if (row.shownFrom < row.shownTo) {  // its ends show
                    EXPECT_NE(px[row.shownFrom] >> 24, 0u) << y;
                    EXPECT_NE(px[row.shownTo - 1] >> 24, 0u) << y;
                }
                solid += row.solidTo - row.solidFrom;
            }
            EXPECT_GE(solid, p.solidAtLeast);
            EXPECT_LE(solid, p.solidAtMost);
        }
    }
}

// A picture of `side` pixels: a disc of `radius` about its middle, solid inside radius - 1.5, soft to radius + 1.5.
AlphaRows disc(int side, double radius) {
    AlphaRows a;
    a.width = side;
    a.rows.resize(size_t(side));
    for (int y = 0; y < side; ++y) {
        const double dy = y + 0.5 - side / 2.0;
        // Half-open run of the pixels a circle of radius r touches in this row, rounded outwards
        // and clipped to the picture. For side 200, radius 90 and y = 100, dy is 0.5, so shown is
        // 8 to 192 and solid 11 to 189.
        auto span = [&](double r) {
            const double h = r * r - dy * dy;
            if (h <= 0) return std::pair<int, int>{0, 0};
            const double dx = std::sqrt(h);
            return std::pair<int, int>{std::max(0, int(std::floor(side / 2.0 - dx))),
                                       std::min(side, int(std::ceil(side / 2.0 + dx)))};
        };
        const auto shown = span(radius + 1.5), solid = span(radius - 1.5);
        a.rows[size_t(y)] = {Uint16(shown.first), Uint16(shown.second), Uint16(solid.first), Uint16(solid.second)};
    }
    return a;
}

// The texels each pixel might sample are worked out here independently of splitMask. Calling a
// pixel partial is never wrong in itself, so the required share of full pixels is what stops a
// split that calls everything partial.
TEST(MaskParts, KnownPixelsSampleOnlyKnownTexelsAndABigDiscIsMostlyKnown) {
    const AlphaRows pic = disc(200, 90.0);
    const SDL_Rect screen{0, 0, 400, 300};
    const struct {
        const char* what;
        SDL_FRect quad, uv;
        SDL_Rect area;
        double knownAtLeast;  // of the disc's pixels on the area, the share called full
    } cases[] = {
        {"one for one", {50.5f, 30.25f, 200, 200}, {0, 0, 1, 1}, {50, 30, 201, 201}, 0.8},
        {"five times, past the screen", {-300, -400, 1000, 1000}, {0, 0, 1, 1}, screen, 0.8},
        {"a quarter", {10, 10, 50, 50}, {0, 0, 1, 1}, {10, 10, 50, 50}, 0.0},
        {"mirrored", {60, 20, 300, 250}, {1, 0, -1, 1}, {60, 20, 300, 250}, 0.8},
        {"its middle, twice", {0, 0, 200, 200}, {0.25f, 0.25f, 0.5f, 0.5f}, {0, 0, 200, 200}, 0.9},
        {"no size", {20, 20, 0, 80}, {0, 0, 1, 1}, {20, 20, 1, 80}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MaskParts parts;
        splitMask(pic, c.quad, c.uv, c.area, parts);
        // Texels a pixel may be drawn from: its footprint, one texel of filtering and a pixel of rounding around.
        const double kx = c.uv.w * 200.0 / c.quad.w, ky = c.uv.h * 200.0 / c.quad.h;
        // Visits a cautious range of texels. Five times enlarged, kx is 0.2 and pixel x = 0 spans
        // texels 60 to 60.2; with a reach of 1.2 it visits 58 to 61.
        auto texels = [&](int x, int y, auto&& each) {
            const double reachX = 1.0 + std::abs(kx), reachY = 1.0 + std::abs(ky);
            const double ax = (c.uv.x * 200.0) + (x - c.quad.x) * kx, bx = ax + kx;
            const double ay = (c.uv.y * 200.0) + (y - c.quad.y) * ky, by = ay + ky;
            // Mirroring makes kx negative, which puts bx below ax, so the ends are ordered by min
            // and max.
            for (int ty = int(std::floor(std::min(ay, by) - reachY)); ty <= int(std::floor(std::max(ay, by) + reachY));
                 ++ty)
                for (int tx = int(std::floor(std::min(ax, bx) - reachX));
                     tx <= int(std::floor(std::max(ax, bx) + reachX)); ++tx)
                    each(tx, ty);
        };
        auto solid = [&](int tx, int ty) {
            // Texels past the picture's edge count as neither solid nor shown: a pixel reaching
            // them can't be full but may still be empty.
            if (tx < 0 || ty < 0 || tx >= 200 || ty >= 200) return false;
            const AlphaRow& r = pic.rows[size_t(ty)];
            return tx >= r.solidFrom && tx < r.solidTo;
        };
        auto shown = [&](int tx, int ty) {
            if (tx < 0 || ty < 0 || tx >= 200 || ty >= 200) return false;
            const AlphaRow& r = pic.rows[size_t(ty)];
            return tx >= r.shownFrom && tx < r.shownTo;
        };
        std::vector<int> kind(size_t(c.area.w) * size_t(c.area.h), -1);
        // The order sets the codes stored in kind: 0 full, 1 partial, 2 empty; -1 means no part
        // has claimed the pixel yet.
        const std::vector<SDL_Rect>* lists[] = {&parts.full, &parts.partial, &parts.none};
        for (int k = 0; k < 3; ++k)
            for (const SDL_Rect& r : *lists[k])
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) {
                        // These bounds must be checked before the index below is formed, as a
                        // rectangle outside the area would write outside kind.
                        ASSERT_GE(x, c.area.x);
                        ASSERT_LT(x, c.area.x + c.area.w);
                        ASSERT_GE(y, c.area.y);
                        ASSERT_LT(y, c.area.y + c.area.h);
                        int& at = kind[size_t(y - c.area.y) * size_t(c.area.w) + size_t(x - c.area.x)];
                        ASSERT_EQ(at, -1) << "two parts hold " << x << "," << y;
                        at = k;
                    }
        long full = 0, disc = 0;
        for (int y = c.area.y; y < c.area.y + c.area.h; ++y)
            for (int x = c.area.x; x < c.area.x + c.area.w; ++x) {
                const int k = kind[size_t(y - c.area.y) * size_t(c.area.w) + size_t(x - c.area.x)];
                ASSERT_NE(k, -1) << "no part holds " << x << "," << y;
                bool allSolid = true, anyShown = false;
                texels(x, y, [&](int tx, int ty) {
                    allSolid = allSolid && solid(tx, ty);
                    anyShown = anyShown || shown(tx, ty);
                });
                ASSERT_TRUE(k != 0 || allSolid) << "called full: " << x << "," << y;
                ASSERT_TRUE(k != 2 || !anyShown) << "called empty: " << x << "," << y;
                full += k == 0;
                // Counts the pixels that could rightly be called full, the base for the share
                // demanded below.
                disc += allSolid;
            }
        EXPECT_GE(double(full), c.knownAtLeast * double(disc));
    }
}

}  // namespace
