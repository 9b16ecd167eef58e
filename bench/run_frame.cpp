// The game-play scene's frame cost while a run goes on (headless, with physics; the bot plays):
// median and 99th percentile of one frame (target: under 20 us, well inside a 120 Hz frame), and
// heap allocations per frame in the steady frames (no finger on the screen). Then the whole
// program played by the bot from the preloader on, in frames per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "game/autoplay/Bot.h"
#include "game/content/content.h"
#include "game/content/gameplay_scene.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"

namespace {
std::atomic<long long> g_allocs{0};
}  // namespace

// Counted through the global operator new; a sanitizer build keeps its own (and counts nothing).
#if !defined(__SANITIZE_ADDRESS__)
constexpr bool kCounting = true;
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#else
constexpr bool kCounting = false;
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;
const std::string kAssets = std::string(VR_SOURCE_DIR) + "/assets";

// The program's world without a window (as vantor-run --headless builds it).
struct Program {
    std::string folder;
    engine::PrefStore prefs;
    engine::RecordingDevice device{kAssets, ""};
    engine::World w;
    autoplay::Bot bot;

    Program() {
        engine::Log::setSink(engine::Log::Sink::None);
        char pattern[] = "/tmp/vr-bench-run-XXXXXX";
        folder = mkdtemp(pattern);
        DataEncriptionDecription::SetPersistentDataPath(folder);
        w.setPrefs(&prefs);
        w.setDevice(&device);
        engine::RenderSystem::of(w).sprites().scanFolder(kAssets + "/sprites");
        engine::AudioLibrary& sounds = engine::AudioSystem::of(w).library();
        for (const char* clip : {"music_loop", "click", "coin", "death"}) sounds.add({clip, 0.5f});
        content::install(w);
    }
    ~Program() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void frame() {
        bot.beforeFrame(w);
        w.step(kDt);
    }
    // Plays until the run has gone on for `seconds` of its own time.
    bool playUntilRunTime(float seconds, int limit) {
        for (int i = 0; i < limit; ++i) {
            frame();
            const Obstical* course = Obstical::instance.get();
            if (course && Obstical::tabToStart && course->timer >= seconds) return true;
        }
        return false;
    }
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// One frame of a run at the given point of the speed schedule; the bot's own work is not timed.
void BM_RunFrame(benchmark::State& state) {
    Program p;
    p.w.loadScene(content::kGamePlayScene);
    if (!p.playUntilRunTime(float(state.range(0)), 60 * 400)) {
        state.SkipWithError("the bot did not get that far");
        return;
    }
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    long long steadyAllocs = 0, steadyFrames = 0, allocFrames = 0;
    for (auto _ : state) {
        p.bot.beforeFrame(p.w);
        const long long before = g_allocs.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        p.w.step(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        const long long made = g_allocs.load(std::memory_order_relaxed) - before;
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        times.push_back(s * 1e6);
        const engine::Input& in = p.w.input();
        if (!in.pointerHeld() && !in.pointerUp() && !in.pointerDown()) {
            ++steadyFrames;
            steadyAllocs += made;
            if (made > 0) ++allocFrames;
        }
        if (Collectoranddestroyer::isGameOver) {
            state.SkipWithError("the runner died");
            break;
        }
    }
    const Obstical* course = Obstical::instance.get();
    state.counters["speed"] = course ? course->cameraMoveSpeed : 0.0;
    state.counters["median_us"] = percentile(times, 0.5);
    state.counters["p90_us"] = percentile(times, 0.9);
    state.counters["p99_us"] = percentile(times, 0.99);
    // -1: not counted (a sanitizer build).
    state.counters["steady_allocs_per_frame"] =
        !kCounting ? -1.0 : (steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0);
    state.counters["steady_frames_allocating"] = double(allocFrames);
    state.counters["steady_frames"] = double(steadyFrames);
}
// From 5 s (speed 1 to 2.6, no hidden spike yet), 60 s (4.1 to 6.5) and 125 s (6.1, every spike
// in play) of running, 50 s each.
BENCHMARK(BM_RunFrame)
    ->Arg(5)
    ->Arg(60)
    ->Arg(125)
    ->ArgName("run_s")
    ->UseManualTime()
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// The whole program, played from the preloader on: frames per second of a headless run.
void BM_AutoplayProgram(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Program>();
        p->w.loadScene(content::kPreloaderScene);
        state.ResumeTiming();
        const int frames = int(state.range(0)) * 60;
        for (int i = 0; i < frames; ++i) p->frame();
        state.PauseTiming();
        state.counters["runs"] = p->bot.stats().runs;
        state.counters["deaths"] = p->bot.stats().deaths;
        p.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 60);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations() * state.range(0) * 60), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayProgram)->Arg(300)->ArgName("game_s")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
