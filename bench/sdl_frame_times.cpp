// Frame times of the game played in its window, to be run under a display (Xvfb :86 -screen 0
// 1920x1080x24 & DISPLAY=:86 bench_sdl_frame_times):
//
//   BM_AutoplayFrames/renderer:R/caches:C  one autoplayed game of VR_BENCH_SECONDS seconds (default
//       120) in the window (`vantor-run --autoplay --frame-times FILE`), with the OpenGL (R 0) or the
//       software renderer (R 1), a fresh data folder, and empty caches (C 0: a player's first launch)
//       or the caches the empty-cache launch of the same renderer left (C 1: a later launch).
//
// Counters, from the second frame on (the first is the start-up's, counted apart as first_ms):
//   p50_ms, p99_ms, max_ms, over16, over33  the time between two frames coming on screen (present to
//       present), with the count of those over one 60 Hz frame (16.7 ms) and over two (33.3 ms);
//   work_p50_ms, work_p99_ms, work_max_ms, work_over16, work_over33  the frame's own work (from its
//       start to its present, the loop's sleep left out), which says whether a long frame was ours;
//   frames, first_ms (the first frame's work).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

double runSeconds() {
    const char* v = std::getenv("VR_BENCH_SECONDS");
    const double s = v ? std::atof(v) : 0.0;
    return s > 0.0 ? s : 120.0;
}

void count(benchmark::State& state, const std::string& prefix, const std::vector<double>& ms) {
    double over16 = 0, over33 = 0;
    for (double m : ms) {
        over16 += m > 1000.0 / 60.0;
        over33 += m > 2000.0 / 60.0;
    }
    state.counters[prefix + "p50_ms"] = bench::quantile(ms, 0.5);
    state.counters[prefix + "p99_ms"] = bench::quantile(ms, 0.99);
    state.counters[prefix + "max_ms"] = bench::quantile(ms, 1.0);
    state.counters[prefix + "over16"] = over16;
    state.counters[prefix + "over33"] = over33;
}

// The cache folder each renderer's empty-cache launch leaves for its warm one.
std::unique_ptr<bench::TempDir> warmCaches[2];

void BM_AutoplayFrames(benchmark::State& state) {
    const int r = int(state.range(0));
    const bool warm = state.range(1) == 1;
    const bench::Renderer& renderer = bench::kRenderers[r];
    state.SetLabel(std::string(renderer.name) + (warm ? ", warm caches" : ", empty caches"));
    const double seconds = runSeconds();
    auto play = [&](const std::string& cache, const std::string& times) {
        bench::TempDir data;
        bench::Child game({bench::gameProgram(), "--autoplay", "--seconds", std::to_string(seconds), "--data-dir",
                           data.str(), "--frame-times", times},
                          bench::windowEnv(renderer, cache));
        const bench::Ended end = game.finish(seconds + 120.0);
        if (end.status != 0)
            std::fprintf(stderr, "vantor-run ended with status %d%s:\n%s\n", end.status,
                         end.timedOut ? " (killed: it ran two minutes too long)" : "",
                         bench::tail(game.output()).c_str());
        return end.status == 0;
    };
    if (warm && !warmCaches[r]) {  // run alone: a first launch fills the caches first
        warmCaches[r] = std::make_unique<bench::TempDir>("vr-bench-cache");
        bench::TempDir out;
        if (!play(warmCaches[r]->str(), out / "times.txt")) {
            bench::fail(state, "the game did not run (is a display there?)");
            return;
        }
    }
    std::unique_ptr<bench::TempDir> cache =
        warm ? std::move(warmCaches[r]) : std::make_unique<bench::TempDir>("vr-bench-cache");
    bench::TempDir out;
    const std::string timesFile = out / "times.txt";
    for (auto _ : state) {
        if (!play(cache->str(), timesFile)) {
            bench::fail(state, "the game did not run (is a display there?)");
            return;
        }
    }
    const std::vector<bench::FrameTime> frames = bench::readFrameTimes(timesFile);
    if (frames.size() < 2) {
        bench::fail(state, "no frame times written");
        return;
    }
    std::vector<double> gaps, work;
    for (size_t i = 1; i < frames.size(); ++i) {
        gaps.push_back(frames[i].startMs + frames[i].workMs - frames[i - 1].startMs - frames[i - 1].workMs);
        work.push_back(frames[i].workMs);
    }
    count(state, "", gaps);
    count(state, "work_", work);
    state.counters["frames"] = double(frames.size());
    state.counters["first_ms"] = frames[0].workMs;
    // Where the long ones were, to find what made them.
    std::string longOnes;
    int listed = 0;
    for (size_t i = 1; i < frames.size() && listed < 20; ++i) {
        if (frames[i].workMs <= 2000.0 / 60.0) continue;
        char item[64];
        std::snprintf(item, sizeof item, "%s%.2f s: %.0f ms", listed ? ", " : "", frames[i].startMs / 1000.0,
                      frames[i].workMs);
        longOnes += item;
        ++listed;
    }
    if (listed)
        std::fprintf(stderr, "%s, %s: frames of over 33.3 ms of work, at (from the first frame) %s\n", renderer.name,
                     warm ? "warm caches" : "empty caches", longOnes.c_str());
    if (!warm) warmCaches[r] = std::move(cache);
}
BENCHMARK(BM_AutoplayFrames)
    ->ArgNames({"renderer", "caches"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
