// The game-play scene's frame cost while a run goes on (headless, with physics; the bot plays),
// on the course as built and on courses 4 and 16 times as long (the same segments repeated):
// median and 99th percentile of one frame, and heap allocations per frame in the steady frames
// (no finger on the screen). A steady frame that allocates is a failure: the program then exits
// with status 1. Set VR_BENCH_ALLOC_TRACE=1 to print a backtrace of each such allocation. Then
// the whole program played by the bot from the preloader on, in frames per second.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "game/autoplay/Bot.h"
#include "game/content/content.h"
#include "game/content/gameplay_scene.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"

namespace {
std::atomic<long long> g_allocs{0};       // made on the frame thread
thread_local bool t_frameThread = false;  // the save writer's allocations are its own
bool g_steadyAllocated = false;           // some benchmark saw a steady frame allocate

// Backtraces of the allocations made while `recording` is on (kept without allocating; printed
// once the frame turned out steady).
struct AllocTrace {
    static constexpr int kMax = 16, kDepth = 24;
    bool wanted = false, recording = false;
    int count = 0;
    void* frames[kMax][kDepth];
    int depth[kMax];
    size_t bytes[kMax];
    void note(std::size_t n) {
        if (count >= kMax) return;
        recording = false;  // backtrace() may allocate the first time
        depth[count] = backtrace(frames[count], kDepth);
        bytes[count++] = n;
        recording = true;
    }
    void print() {
        for (int i = 0; i < count; ++i) {
            std::fprintf(stderr, "-- %zu bytes allocated in a steady frame:\n", bytes[i]);
            backtrace_symbols_fd(frames[i], depth[i], STDERR_FILENO);
        }
        count = 0;
    }
} g_trace;
}  // namespace

// Counted through the global operator new; a sanitizer build keeps its own (and counts nothing).
#if !defined(__SANITIZE_ADDRESS__)
constexpr bool kCounting = true;
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (t_frameThread) {
        ++g_allocs;
        if (g_trace.recording) g_trace.note(n);
    }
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

// One frame of a run at the given point of the speed schedule, on a course `course_x` times as long
// as the game's; with `drawn`, the frame also builds its draw list (as a window's frame does, before
// painting it). The bot's own work is not timed.
void BM_RunFrame(benchmark::State& state) {
    Program p;
    const int repeats = int(state.range(0));
    // The course lays its segments out at its start, right after the scene is built.
    p.w.sceneLoaded().add([&p, repeats](const engine::Scene&, engine::LoadSceneMode) {
        Obstical* course = Obstical::instance.get();
        if (!course) return;
        const std::vector<engine::Template> one = course->spikesPrefabs;
        for (int i = 1; i < repeats; ++i)
            course->spikesPrefabs.insert(course->spikesPrefabs.end(), one.begin(), one.end());
    });
    p.w.loadScene(content::kGamePlayScene);
    if (!p.playUntilRunTime(float(state.range(1)), 60 * 400)) {
        state.SkipWithError("the bot did not get that far");
        return;
    }
    const bool drawn = state.range(2) != 0;
    engine::DrawList list;
    if (drawn) {  // the list's storage grows in a first frame, as a window's does
        p.bot.beforeFrame(p.w);
        p.w.frame(kDt);
        engine::buildDrawList(p.w, list);
        p.w.endFrame();
    }
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    long long steadyAllocs = 0, steadyFrames = 0, allocFrames = 0;
    for (auto _ : state) {
        p.bot.beforeFrame(p.w);
        const long long before = g_allocs.load(std::memory_order_relaxed);
        g_trace.recording = g_trace.wanted;
        const auto t0 = std::chrono::steady_clock::now();
        p.w.frame(kDt);
        if (drawn) engine::buildDrawList(p.w, list);
        p.w.endFrame();
        const auto t1 = std::chrono::steady_clock::now();
        g_trace.recording = false;
        const long long made = g_allocs.load(std::memory_order_relaxed) - before;
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        times.push_back(s * 1e6);
        const engine::Input& in = p.w.input();
        if (!in.pointerHeld() && !in.pointerUp() && !in.pointerDown()) {
            ++steadyFrames;
            steadyAllocs += made;
            if (made > 0) ++allocFrames;
            g_trace.print();
        }
        g_trace.count = 0;
        if (Collectoranddestroyer::isGameOver) {
            state.SkipWithError("the runner died");
            break;
        }
    }
    const Obstical* course = Obstical::instance.get();
    state.counters["segments"] = course ? double(course->spikes.size()) : 0.0;
    state.counters["speed"] = course ? course->cameraMoveSpeed : 0.0;
    state.counters["median_us"] = percentile(times, 0.5);
    state.counters["p90_us"] = percentile(times, 0.9);
    state.counters["p99_us"] = percentile(times, 0.99);
    // -1: not counted (a sanitizer build).
    state.counters["steady_allocs_per_frame"] =
        !kCounting ? -1.0 : (steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0);
    state.counters["steady_frames_allocating"] = double(allocFrames);
    state.counters["steady_frames"] = double(steadyFrames);
    // The figures above are still reported; the program's exit status says it failed.
    if (allocFrames > 0) g_steadyAllocated = true;
}
// Courses 1, 4 and 16 times as long; from 5 s (speed 1 to 2.6, no hidden spike yet), 60 s (4.1 to
// 6.5) and 125 s (6.1, every spike in play) of running, 50 s each.
BENCHMARK(BM_RunFrame)
    ->ArgsProduct({{1, 4, 16}, {5, 60, 125}, {0}})
    ->Args({1, 60, 1})
    ->Args({16, 60, 1})
    ->ArgNames({"course_x", "run_s", "drawn"})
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

int main(int argc, char** argv) {
    t_frameThread = true;
    const char* trace = std::getenv("VR_BENCH_ALLOC_TRACE");
    g_trace.wanted = kCounting && trace && *trace && std::string(trace) != "0";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_steadyAllocated) {
        std::fprintf(stderr, "Steady game-play frames allocated (VR_BENCH_ALLOC_TRACE=1 shows where).\n");
        return 1;
    }
    return 0;
}
