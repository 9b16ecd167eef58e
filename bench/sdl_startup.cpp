// The desktop back end's costs, to be run under a display (xvfb-run -a -s "-screen 0 1920x1080x24"):
//
//   BM_FirstFrame/<program>  time from process start to the first presented frame, and the peak
//       memory of the process (counter peak_MiB), for the game (vantor-run, its first scene, and the
//       demo scene 90 when the program has it) and for bench_sdl_bare, a bare SDL2 program that only
//       opens a window and presents once, measured in the same run. The game writes "First frame
//       presented." to its log when the frame is out; the time is taken when that line arrives.
//   BM_DemoFrame/mask:1   one frame of the demo scene at 1920 x 1080 (update, draw list, drawing,
//       present, no vsync): median and 99th percentile in the counters median_ms and p99_ms;
//       mask:0 is the same scene with its inverted mask hidden.
//
// SDL_RENDER_DRIVER picks the renderer as for the game (unset: SDL's choice, OpenGL under Xvfb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "game/content/demo_scene.h"

namespace fs = std::filesystem;

namespace {

fs::path self() {
    std::error_code ec;
    return fs::canonical("/proc/self/exe", ec);
}
fs::path buildDir() { return self().parent_path().parent_path(); }

struct Launch {
    double seconds = -1.0;  // to the line, or -1
    double peakMiB = 0.0;
    int status = -1;
};

// Starts a program, waits for "First frame presented." on its standard error, then for its end.
Launch launch(const std::vector<std::string>& argv) {
    Launch out;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return out;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFd[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) {
        text.append(buf, size_t(n));
        if (out.seconds < 0 && text.find("First frame presented.") != std::string::npos)
            out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(pipeFd[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.peakMiB = double(use.ru_maxrss) / 1024.0;
    if (out.seconds < 0) std::fprintf(stderr, "%s did not present a frame:\n%s\n", argv[0].c_str(), text.c_str());
    return out;
}

void firstFrame(benchmark::State& state, std::vector<std::string> argv) {
    double peak = 0.0;
    for (auto _ : state) {
        const Launch l = launch(argv);
        if (l.seconds < 0 || l.status != 0) {
            state.SkipWithError("the program did not present a frame (is a display there?)");
            return;
        }
        state.SetIterationTime(l.seconds);
        peak = std::max(peak, l.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

std::vector<std::string> gameArgs(std::vector<std::string> extra) {
    static const std::string data = (fs::temp_directory_path() / ("vr-bench-" + std::to_string(getpid()))).string();
    std::vector<std::string> a = {(buildDir() / "app" / "vantor-run").string(), "--frames", "1", "--data-dir", data};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

void BM_FirstFrame_Bare(benchmark::State& state) {
    firstFrame(state, {(self().parent_path() / "bench_sdl_bare").string()});
}
void BM_FirstFrame_Game(benchmark::State& state) { firstFrame(state, gameArgs({})); }
void BM_FirstFrame_GameDemo(benchmark::State& state) {
    // The demo scene is there once the content installs it.
    if (launch(gameArgs({"--scene", "90"})).status != 0) {
        state.SkipWithError("this build has no scene 90");
        return;
    }
    firstFrame(state, gameArgs({"--scene", "90"}));
}
BENCHMARK(BM_FirstFrame_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FirstFrame_Game)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FirstFrame_GameDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_DemoFrame(benchmark::State& state) {
    engine::Log::setSink(engine::Log::Sink::None);
    std::string error;
    auto desktop = engine::sdl::Desktop::open({"Vantor Run bench", {1920, 1080}, false}, error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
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

BENCHMARK_MAIN();
