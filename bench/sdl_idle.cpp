// The CPU a still-standing game costs, to be run under a display (Xvfb :86 -screen 0 1920x1080x24 &
// DISPLAY=:86 bench_sdl_idle):
//
//   BM_IdleCpu/renderer:R/screen:S  the game left on its home screen (S 0), on the pause overlay of
//       a run (S 1) or on the settings popup over the home screen (S 2), beside bench_sdl_bare
//       --seconds, a bare SDL2 window presenting cleared frames at the display's rate, with the OpenGL
//       (R 0) or the software renderer (R 1). Each of VR_BENCH_ROUNDS rounds (default 3) launches both
//       (the order turns), waits VR_BENCH_SETTLE seconds (default 8) for the screen to be reached,
//       then takes the process's CPU time (user + system, every thread, /proc/<pid>/stat) over
//       VR_BENCH_SECONDS (default 15). A fresh data folder each time; the caches are warm.
//   Counters (medians over the rounds): game_cpu_pct, bare_cpu_pct (of one core), x_cpu (game / bare),
//       game_fps (frames the game ran a second), game_presents (of those, the frames it presented: a
//       still screen presents nothing new), bare_fps (frames the bare window presented a second);
//       game_display_cpu_pct and bare_display_cpu_pct, the CPU of the X server over the same seconds
//       while each ran, when that server is a process here (Xvfb, Xorg): showing frames costs it too;
//       x_cpu_with_display, the game's and its server's CPU beside the bare window's and its server's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/launch.h"

namespace {

double envSeconds(const char* name, double fallback) {
    const char* v = std::getenv(name);
    const double s = v ? std::atof(v) : 0.0;
    return s > 0.0 ? s : fallback;
}

// VR_BENCH_ROUNDS rounds (default 3).
int rounds() {
    const char* v = std::getenv("VR_BENCH_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 3;
}

// The screens, reached by the game's own script language from a first start (its intro skipped).
const char* const kScreens[] = {
    "wait 3.6\ntap IntroSkip\n",
    "wait 3.6\ntap IntroSkip\nwait 0.1\ntap Play\nwait 1.2\nkey space\nwait 1\ntap Pause\n",
    "wait 3.6\ntap IntroSkip\nwait 0.5\ntap Settings\n",
};
const char* const kScreenNames[] = {"home screen", "pause overlay", "settings popup"};

struct Sample {
    double cpuPct = -1.0;
    double displayPct = -1.0;  // the display server's CPU over the same seconds; -1 unknown
    double fps = 0.0;
    double presentedFps = 0.0;
};

// Starts the program, lets it settle, measures its CPU over the window, lets it end.
Sample measure(bench::Child& child, double settle, double window, double limit) {
    Sample s;
    const double first = child.waitForLine("First frame presented.", 60.0);
    if (first < 0 || !child.drainFor(settle - child.secondsSinceStart())) {
        child.finish(1.0);
        std::fprintf(stderr, "the program did not come up:\n%s\n", bench::tail(child.output()).c_str());
        return s;
    }
    const pid_t display = bench::displayServerPid();
    const double x0 = display ? bench::cpuSecondsOf(display) : -1.0;
    const double cpu0 = child.cpuSeconds(), t0 = child.secondsSinceStart();
    child.drainFor(window);
    const double cpu1 = child.cpuSeconds(), t1 = child.secondsSinceStart();
    const double x1 = display ? bench::cpuSecondsOf(display) : -1.0;
    const bench::Ended end = child.finish(limit - t1 + 30.0);
    if (cpu0 < 0 || cpu1 < 0 || end.status != 0) {
        std::fprintf(stderr, "the program ended with status %d:\n%s\n", end.status,
                     bench::tail(child.output()).c_str());
        return s;
    }
    s.cpuPct = 100.0 * (cpu1 - cpu0) / (t1 - t0);
    if (x0 >= 0 && x1 >= 0) s.displayPct = 100.0 * (x1 - x0) / (t1 - t0);
    return s;
}

// The game's frames run and presented a second while between t0 and t1 seconds after its process
// started, from its --frame-times file; `firstAt` is when its first frame was presented.
std::pair<double, double> framesPerSecond(const std::string& file, double firstAt, double t0, double t1) {
    const std::vector<bench::FrameTime> frames = bench::readFrameTimes(file);
    int run = 0, presented = 0;
    for (const bench::FrameTime& f : frames) {
        const double at = firstAt - frames[0].workMs / 1000.0 + f.startMs / 1000.0;
        if (at < t0 || at >= t1) continue;
        ++run;
        presented += f.presented;
    }
    return {run / (t1 - t0), presented / (t1 - t0)};
}

void BM_IdleCpu(benchmark::State& state) {
    const bench::Renderer& renderer = bench::kRenderers[state.range(0)];
    const int screen = int(state.range(1));
    state.SetLabel(std::string(renderer.name) + ", " + kScreenNames[screen]);
    const double settle = envSeconds("VR_BENCH_SETTLE", 8.0), window = envSeconds("VR_BENCH_SECONDS", 15.0);
    const double limit = settle + window + 1.0;
    bench::TempDir cache("vr-bench-cache"), files;
    { std::ofstream(files / "screen.txt") << kScreens[screen]; }
    {  // warm caches, as a player's second launch finds them
        bench::TempDir data;
        bench::Child warmUp({bench::gameProgram(), "--data-dir", data.str(), "--script", files / "screen.txt",
                             "--seconds", std::to_string(settle)},
                            bench::windowEnv(renderer, cache.str()));
        if (warmUp.finish(settle + 60.0).status != 0) {
            std::fprintf(stderr, "%s\n", bench::tail(warmUp.output()).c_str());
            bench::fail(state, "the game did not run (is a display there?)");
            return;
        }
    }
    std::vector<double> gameCpu, bareCpu, gameFps, gamePresents, bareFps, gameDisplay, bareDisplay;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool game = (k + round) % 2 == 0;
            bench::TempDir data;
            const std::string times = files / "times.txt";
            const std::vector<std::string> argv =
                game ? std::vector<std::string>{bench::gameProgram(),
                                                "--data-dir",
                                                data.str(),
                                                "--script",
                                                files / "screen.txt",
                                                "--seconds",
                                                std::to_string(limit),
                                                "--frame-times",
                                                times}
                     : std::vector<std::string>{bench::bareProgram(), "--seconds", std::to_string(limit)};
            bench::Child child(argv, bench::windowEnv(renderer, cache.str()));
            const double firstAt = child.waitForLine("First frame presented.", 60.0);
            Sample s = measure(child, settle, window, limit);
            if (s.cpuPct < 0) {
                bench::fail(state, "a program did not run through");
                return;
            }
            if (game && (child.output().find("Script line") != std::string::npos ||
                         (screen == 1 && child.output().find("Run paused.") == std::string::npos))) {
                std::fprintf(stderr, "%s\n", bench::tail(child.output()).c_str());
                bench::fail(state, "the game did not reach the screen");
                return;
            }
            if (game) {
                std::tie(s.fps, s.presentedFps) = framesPerSecond(times, firstAt, settle, settle + window);
            } else {
                long long n = 0;
                const size_t at = child.output().find("Frames presented: ");
                if (at != std::string::npos) n = std::atoll(child.output().c_str() + at + 18);
                s.fps = s.presentedFps = double(n) / limit;
            }
            (game ? gameCpu : bareCpu).push_back(s.cpuPct);
            if (s.displayPct >= 0) (game ? gameDisplay : bareDisplay).push_back(s.displayPct);
            (game ? gameFps : bareFps).push_back(s.fps);
            if (game) gamePresents.push_back(s.presentedFps);
        }
        ++round;
    }
    state.counters["game_cpu_pct"] = bench::median(gameCpu);
    state.counters["bare_cpu_pct"] = bench::median(bareCpu);
    state.counters["x_cpu"] = bench::median(gameCpu) / bench::median(bareCpu);
    state.counters["game_fps"] = bench::median(gameFps);
    state.counters["game_presents"] = bench::median(gamePresents);
    state.counters["bare_fps"] = bench::median(bareFps);
    if (!gameDisplay.empty() && !bareDisplay.empty()) {
        state.counters["game_display_cpu_pct"] = bench::median(gameDisplay);
        state.counters["bare_display_cpu_pct"] = bench::median(bareDisplay);
        state.counters["x_cpu_with_display"] = (bench::median(gameCpu) + bench::median(gameDisplay)) /
                                               (bench::median(bareCpu) + bench::median(bareDisplay));
    }
}
BENCHMARK(BM_IdleCpu)
    ->ArgNames({"renderer", "screen"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(rounds())
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
