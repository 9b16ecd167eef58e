// The desktop back end's costs, to be run under a display (Xvfb :86 -screen 0 1920x1080x24 &
// DISPLAY=:86 bench_sdl_startup):
//
//   BM_FirstFrame/<renderer>  time from process start to the first presented frame, and the peak
//       memory of the process, for the game (vantor-run) beside bench_sdl_bare, a bare SDL2 program
//       that only opens a window and presents once. Each round launches both with warm caches and
//       both with empty ones (XDG_CACHE_HOME an empty folder: no sprite cache, no shader cache), in
//       an order that turns from round to round, each game launch with a fresh data folder.
//       Counters (medians over the rounds): game_ms, bare_ms, x_time (game / bare), game_MiB,
//       bare_MiB, x_mem; the same with first_ for the launches with empty caches, and
//       first_x_warm_bare (an empty-cache game launch / a warm bare one). The game writes "First
//       frame presented." to its log when the frame is out; the time is taken when that line arrives.
//   BM_DemoFrame/mask:1   one frame of the demo scene at 1920 x 1080 (update, draw list, drawing,
//       present, no vsync): median and 99th percentile in the counters median_ms and p99_ms;
//       mask:0 is the same scene with its inverted mask hidden. SDL_RENDER_DRIVER picks the renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/launch.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "game/content/demo_scene.h"

namespace {

using bench::buildDir;

struct Launch {
    double seconds = -1.0;  // to the first frame, or -1
    double peakMiB = 0.0;
};

// One launch to its end: the time to "First frame presented." and the peak memory; a launch that
// fails or takes more than a minute is reported and answers -1.
Launch launch(const std::vector<std::string>& argv, const bench::Env& env) {
    bench::Child child(argv, env);
    Launch out;
    const double at = child.waitForLine("First frame presented.", 60.0);
    const bench::Ended end = child.finish(60.0);
    if (at < 0 || end.status != 0) {
        std::fprintf(stderr, "%s did not present a frame (status %d%s):\n%s\n", argv[0].c_str(), end.status,
                     end.timedOut ? ", killed after a minute" : "", bench::tail(child.output()).c_str());
        return out;
    }
    out.seconds = at;
    out.peakMiB = end.peakMiB;
    return out;
}

void BM_FirstFrame(benchmark::State& state) {
    const bench::Renderer& renderer = bench::kRenderers[state.range(0)];
    state.SetLabel(renderer.name);
    bench::TempDir warmCache("vr-bench-cache");
    const std::vector<std::string> bare = {bench::bareProgram()};
    auto game = [](const std::string& data) {
        return std::vector<std::string>{bench::gameProgram(), "--frames", "1", "--data-dir", data};
    };
    {  // the caches the warm launches find
        bench::TempDir data;
        if (launch(game(data.str()), bench::windowEnv(renderer, warmCache.str())).seconds < 0 ||
            launch(bare, bench::windowEnv(renderer, warmCache.str())).seconds < 0) {
            bench::fail(state, "a program did not present a frame (is a display there?)");
            return;
        }
    }
    enum Kind { BareWarm, GameWarm, BareFirst, GameFirst, kKinds };
    std::vector<double> ms[kKinds], mib[kKinds];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < kKinds; ++k) {
            const Kind kind = Kind((k + round) % kKinds);  // a different one goes first each round
            bench::TempDir data, emptyCache("vr-bench-cache");
            const bool first = kind == BareFirst || kind == GameFirst;
            const bool isGame = kind == GameWarm || kind == GameFirst;
            const Launch l = launch(isGame ? game(data.str()) : bare,
                                    bench::windowEnv(renderer, first ? emptyCache.str() : warmCache.str()));
            if (l.seconds < 0) {
                bench::fail(state, "a program did not present a frame");
                return;
            }
            ms[kind].push_back(l.seconds * 1000.0);
            mib[kind].push_back(l.peakMiB);
            if (kind == GameWarm) state.SetIterationTime(l.seconds);
        }
        ++round;
    }
    auto med = [](const std::vector<double>& v) { return bench::median(v); };
    state.counters["game_ms"] = med(ms[GameWarm]);
    state.counters["bare_ms"] = med(ms[BareWarm]);
    state.counters["x_time"] = med(ms[GameWarm]) / med(ms[BareWarm]);
    state.counters["game_MiB"] = med(mib[GameWarm]);
    state.counters["bare_MiB"] = med(mib[BareWarm]);
    state.counters["x_mem"] = med(mib[GameWarm]) / med(mib[BareWarm]);
    state.counters["first_game_ms"] = med(ms[GameFirst]);
    state.counters["first_bare_ms"] = med(ms[BareFirst]);
    state.counters["first_x_time"] = med(ms[GameFirst]) / med(ms[BareFirst]);
    state.counters["first_x_warm_bare"] = med(ms[GameFirst]) / med(ms[BareWarm]);
    state.counters["first_game_MiB"] = med(mib[GameFirst]);
    state.counters["first_bare_MiB"] = med(mib[BareFirst]);
    state.counters["first_x_mem"] = med(mib[GameFirst]) / med(mib[BareFirst]);
}
BENCHMARK(BM_FirstFrame)
    ->ArgName("renderer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

void BM_DemoFrame(benchmark::State& state) {
    engine::Log::setSink(engine::Log::Sink::None);
    std::string error;
    auto desktop = engine::sdl::Desktop::open({"Vantor Run bench", {1920, 1080}, false}, error);
    if (!desktop) {
        bench::fail(state, error);
        return;
    }
    const std::string assets = (buildDir() / "assets").string();
    engine::World world;
    auto& rs = engine::RenderSystem::of(world);
    rs.sprites().scanFolder(assets + "/sprites");
    for (const char* f : {"Quicksand-Regular", "Quicksand-Bold", "DejaVuSans"})
        rs.fonts().add(f, assets + "/fonts/" + f + ".ttf");
    rs.fonts().setDefault("Quicksand-Regular");
    engine::sdl::DesktopDevice device(assets, "/tmp");
    world.setDevice(&device);
    desktop->attach(world, device, assets);
    content::installDemo(world);
    world.loadScene(content::kDemoScene);
    SDL_Renderer* r = desktop->window().renderer();
    engine::DrawList list;
    auto frame = [&] {
        world.frame(1.0f / 60.0f);
        engine::buildDrawList(world, list);
        desktop->painter().draw(list);
        SDL_RenderPresent(r);
        world.endFrame();
    };
    if (state.range(0) == 0) {  // the same scene without its inverted mask, to see what the mask costs
        world.frame(1.0f / 60.0f);
        if (engine::Object* reveal = world.find("Reveal")) reveal->setActive(false);
        world.endFrame();
    }
    for (int i = 0; i < 30; ++i) frame();  // textures rasterised, caches warm
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["pixels"] = double(desktop->window().pixelSize().x * desktop->window().pixelSize().y);
    state.SetLabel(desktop->window().rendererName());
}
BENCHMARK(BM_DemoFrame)->ArgName("mask")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
