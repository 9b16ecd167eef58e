// Headless pictures of the demo scene, drawn on the same draw list as the window build, checked
// for what must be there: known colours, the mirrored runner, drawn text, the inverted mask's hole.
#include "game/content/demo_scene.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string assetsDir() {
    const char* build = std::getenv("VR_BUILD_DIR");
    return (fs::path(build ? build : ".") / "assets").string();
}

struct Picture {
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& file) {
        if (SDL_Surface* raw = IMG_Load(file.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() { SDL_FreeSurface(s); }
    SDL_Color at(int x, int y) const {
        const Uint32 px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGB(px, s->format, &c.r, &c.g, &c.b);
        return c;
    }
    int lum(int x, int y) const {
        SDL_Color c = at(x, y);
        return (c.r * 3 + c.g * 6 + c.b) / 10;
    }
};

int dist(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

struct Demo : ::testing::Test {
    engine::World world;
    test_support::TempFolder folder{"vr-demo"};
    std::string shot = (folder / "demo.png").string();
    void SetUp() override {
        if (!fs::is_directory(assetsDir() + "/sprites")) GTEST_SKIP() << "no assets in the build folder";
        auto& rs = engine::RenderSystem::of(world);
        rs.setScreenSize(1280, 720);
        rs.sprites().scanFolder(assetsDir() + "/sprites");
        for (const char* f : {"Quicksand-Regular", "Quicksand-Bold", "DejaVuSans"})
            rs.fonts().add(f, assetsDir() + "/fonts/" + f + ".ttf");
        rs.fonts().setDefault("Quicksand-Regular");
        content::installDemo(world);
        ASSERT_TRUE(world.loadScene(content::kDemoScene));
    }
    // Runs to `seconds` at 60 frames a second and takes the picture there.
    void runTo(double seconds) {
        engine::sdl::OffscreenCapture capture(assetsDir());
        while (world.time().time + 1e-9 < seconds) {
            world.frame(1.0f / 60.0f);
            if (world.time().time + 1e-9 >= seconds) {
                ASSERT_TRUE(capture.capture(world, shot));
                if (const char* keep = std::getenv("VR_DEMO_SHOT"))
                    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
            }
            world.endFrame();
        }
    }
};

TEST_F(Demo, PictureShowsTheArtTextMirroredRunnerAndTheMaskHole) {
    engine::LogCapture cap;
    runTo(1.0);
    for (const auto& l : cap.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    Picture p(shot);
    ASSERT_NE(p.s, nullptr) << IMG_GetError();
    ASSERT_EQ(p.s->w, 1280);
    ASSERT_EQ(p.s->h, 720);

    // Sky between the clouds, the track's cocoa core in its middle row.
    EXPECT_LT(dist(p.at(400, 250), {0x4F, 0xB4, 0xF2, 255}), 120);
    const SDL_Color core = p.at(640 - 320, 460 + 42);
    EXPECT_GT(core.r, core.b + 30);
    EXPECT_GT(core.r, core.g);

    // The runner on the right is the one on the left, mirrored: rows read backwards match.
    // Left runner's feet at x 180 (screen), the right one's at 1100; both 120 px wide, 136 high.
    int same = 0, total = 0, differentFromSky = 0;
    for (int y = 460 - 130; y < 460; y += 6)
        for (int dx = -56; dx <= 56; dx += 4) {
            const SDL_Color a = p.at(180 + dx, y), b = p.at(1100 - dx, y);
            ++total;
            same += dist(a, b) < 40;
            differentFromSky += dist(a, p.at(180 + dx + 40, 200)) > 60;
        }
    EXPECT_GT(same, total * 9 / 10) << same << " of " << total;
    EXPECT_GT(differentFromSky, total / 4);  // there is a runner there at all
    // Not the same picture unmirrored: the runner is not symmetric.
    int plain = 0;
    for (int y = 460 - 130; y < 460; y += 6)
        for (int dx = -56; dx <= 56; dx += 4) plain += dist(p.at(180 + dx, y), p.at(1100 + dx, y)) < 40;
    EXPECT_LT(plain, same);

    // The title is drawn: white letters in its box, over the Pink Deep shadow.
    int white = 0, pink = 0;
    for (int y = 30; y < 92; ++y)
        for (int x = 440; x < 840; ++x) {
            white += dist(p.at(x, y), {255, 255, 255, 255}) < 30;
            pink += dist(p.at(x, y), {0xA8, 0x32, 0x6A, 255}) < 40;
        }
    EXPECT_GT(white, 1500);
    EXPECT_GT(pink, 100);

    // The inverted mask: its cover (Ink, 85 %) all around, the scene through the round hole.
    // Holder centre at (1280 - 24 - 150, 24 + 110) = (1106, 134).
    EXPECT_LT(dist(p.at(1106 - 135, 134 - 95), {0x3B, 0x2D, 0x5C, 255}), 60);
    EXPECT_LT(dist(p.at(1106 + 135, 134 + 95), {0x3B, 0x2D, 0x5C, 255}), 60);
    EXPECT_GT(p.lum(1106, 134), 150);  // sky, not ink
    EXPECT_GT(p.lum(1106 + 30, 134 - 20), 150);
}

TEST_F(Demo, TheCoinTurnsAndTheHoleBreathes) {
    // Big coin at the centre (640, 260), 96 px across; its width follows cos of its turn.
    auto coinWidth = [](const Picture& p) {
        int w = 0;
        for (int x = 640 - 60; x < 640 + 60; ++x) {
            const SDL_Color c = p.at(x, 260);
            w += c.r > 200 && c.g > 150 && c.b < 120;  // Sunny / Amber
        }
        return w;
    };
    auto holeWidth = [](const Picture& p) {
        int w = 0;
        for (int x = 1106 - 150; x < 1106 + 150; ++x) w += p.lum(x, 134) > 120;
        return w;
    };
    runTo(0.5);  // 45 degrees; the hole 94 + 76 * (1 - cos(pi/4)) / 2 = 105 pixels across
    int coin45, hole05;
    {
        Picture p(shot);
        coin45 = coinWidth(p);
        hole05 = holeWidth(p);
    }
    runTo(2.0);  // 180 degrees: mirrored, full width again; the hole at its largest, 170
    Picture p(shot);
    EXPECT_GT(coin45, 40);
    EXPECT_LT(coin45, coinWidth(p) - 15);
    EXPECT_GT(holeWidth(p), hole05 + 30);
}

}  // namespace
