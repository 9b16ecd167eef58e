// Engine core costs: per-behaviour update call, template copy + destroy, allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/world.h"

namespace {
// Atomic because the replaced operator new below counts calls from whichever thread makes them,
// not just the one running the benchmark.
std::atomic<long long> g_allocs{0};
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global operator new for the whole program, so allocations by the engine and the
// standard library are counted too, not just those written here.
void* operator new(std::size_t n) {
    ++g_allocs;
    // malloc(0) may return null, which would look like a failed allocation, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
// The empty body leaves the cost of reaching the override as what is measured.
struct Idle : engine::Behaviour {
    void update() override {}
};

void BM_FrameOf1000ObjectsWith3Behaviours(benchmark::State& state) {
    engine::World w;
    {
        engine::BuildScope scope(w);
        for (int i = 0; i < 1000; ++i) {
            auto& o = w.createObject("o");
            o.add<Idle>();
            o.add<Idle>();
            o.add<Idle>();
        }
    }
    for (int i = 0; i < 3; ++i) w.step(1.0f / 60);  // starts done, vectors grown
    // Read after the warm-up frames, so building the scene and growing its vectors stay out of
    // allocs_per_frame.
    const long long before = g_allocs.load();
    for (auto _ : state) w.step(1.0f / 60);
    const double frames = static_cast<double>(state.iterations());
    // 3000 is 1000 objects times 3 behaviours. The inverted rate gives time per update call: a
    // frame of 30 us shows as 10 ns.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(frames * 3000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(g_allocs.load() - before) / frames;
}
BENCHMARK(BM_FrameOf1000ObjectsWith3Behaviours);

void BM_CopyTemplateOf20AndDestroy(benchmark::State& state) {
    engine::World w;
    w.registerTemplate("T", [](engine::World& wl) -> engine::Object& {
        auto& root = wl.createObject("root");
        root.add<Idle>();
        // The root and 19 children make 20 objects, each with one Idle.
        for (int i = 0; i < 19; ++i) wl.createObject("child", &root).add<Idle>();
        return root;
    });
    engine::Template t = w.findTemplate("T");
    for (auto _ : state) {
        engine::Object* o = w.instantiate(t);
        o->destroy();
        // Runs inside the timing, so the figure covers the copy, the destroy and the end of the
        // frame together.
        w.endFrame();
    }
}
BENCHMARK(BM_CopyTemplateOf20AndDestroy);
}  // namespace

BENCHMARK_MAIN();
