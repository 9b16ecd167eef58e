// The run's opening wipe in the window: the disc that grows over the ink cover as the run scene
// comes in, drawn through the painter's masks. Run it under a display, once per renderer:
//
//   Xvfb :82 -screen 0 1920x1080x24 &
//   DISPLAY=:82 SDL_AUDIODRIVER=dummy bench/bench_sdl_wipe                          (OpenGL on llvmpipe)
//   DISPLAY=:82 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software bench/bench_sdl_wipe
//
// BM_OpeningWipe/W/H: each iteration loads the run scene in a W x H window (1280 x 720, 1920 x 1080)
// and draws every frame of its wipe (the frames whose draw list holds a mask), each timed up to a one-pixel read back
// (OpenGL queues its work). Counters: the median, 90th percentile and worst wipe frame in ms, and frames per wipe.
// VR_WIPE_PNG=folder also writes the window's picture at a few moments of the first wipe (wipe_<W>x<H>_<frame>.png), to
// compare builds by their pictures (every sprite picture made before its first frame then, so that the frames are the
// same in every run).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/window_game.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/screenshot.h"
#include "game/content/content.h"
#include "game/progress/DataEncriptionDecription.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

bool hasMask(const engine::DrawList& list) {
    return std::any_of(list.items.begin(), list.items.end(),
                       [](const engine::DrawItem& i) { return i.kind == engine::DrawKind::MaskBegin; });
}

void BM_OpeningWipe(benchmark::State& state) {
    engine::Log::setSink(engine::Log::Sink::None);
    if (const char* driver = getenv("SDL_RENDER_DRIVER"); driver && std::string(driver) == "software")
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    const glm::ivec2 size{int(state.range(0)), int(state.range(1))};
    std::string error;
    auto desktop = engine::sdl::Desktop::open({"Vantor Run bench", size, false}, error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
        return;
    }
    char pattern[] = "/tmp/vr-bench-wipe-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string assets = bench::assetsDir();
    const char* pngs = getenv("VR_WIPE_PNG");
    SDL_Renderer* r = desktop->window().renderer();
    engine::sdl::Painter& painter = desktop->painter();
    std::vector<double> frameMs;
    long long frames = 0, wipes = 0;
    for (auto _ : state) {
        engine::PrefStore prefs;
        auto world = std::make_unique<engine::World>();
        auto device = bench::setUpGameWorld(*desktop, *world, prefs, assets, folder);
        engine::DrawList list;
        bool seen = false;
        int inWipe = 0;
        for (int i = 0; i < 600; ++i) {
            painter.textures().pump(0.004);
            world->frame(kDt);
            engine::buildDrawList(*world, list);
            if (pngs) painter.textures().finishAll();  // the same pictures on the same frames in every build
            const bool masked = hasMask(list);
            if (!masked && seen) break;
            if (masked && !seen) {
                // Every picture there before the timed frames, as in a warm launch.
                painter.textures().finishAll();
                painter.draw(list);
                seen = true;
            }
            const auto t0 = std::chrono::steady_clock::now();
            painter.draw(list);
            const SDL_Rect one{size.x / 2, size.y / 2, 1, 1};
            Uint32 pixel = 0;
            SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            const auto t1 = std::chrono::steady_clock::now();
            if (masked) {
                frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                ++frames;
                if (pngs && wipes == 0 && inWipe % 5 == 0)
                    engine::sdl::savePng(r, std::string(pngs) + "/wipe_" + std::to_string(size.x) + "x" +
                                                std::to_string(size.y) + "_" + std::to_string(inWipe) + ".png");
                ++inWipe;
            }
            SDL_RenderPresent(r);
            world->endFrame();
        }
        ++wipes;
        world.reset();
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    state.counters["frame_ms"] = percentile(frameMs, 0.5);
    state.counters["frame_p90_ms"] = percentile(frameMs, 0.9);
    state.counters["frame_max_ms"] = percentile(frameMs, 1.0);
    state.counters["frames"] = double(frames) / double(std::max(1LL, wipes));
    state.SetLabel(desktop->window().rendererName());
}
BENCHMARK(BM_OpeningWipe)->Args({1280, 720})->Args({1920, 1080})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
