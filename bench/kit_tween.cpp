// The kit's value tweens under load: 10,000 running float tweens with EaseOutBounce, one frame per
// iteration, beside the same work done by tweeny and by a bare loop over the curve; and the cost of
// cancelling one owner's tweens in a pool of 10,000.
//
// Allocations are counted by replacing the global operator new: a warm pool must not allocate per
// frame ("allocs_per_frame").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if VR_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

#include "game/kit/EaseAnim.h"
#include "game/kit/SimpleTween.h"

namespace {
long allocations = 0;
}

// GCC pairs the replaced operator new with the free() below and warns; they do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    ++allocations;
    const std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Zemko::EaseAnim;
using Zemko::SimpleTween;

constexpr int kTweens = 10000;
constexpr float kFrame = 0.016f;  // tweeny counts whole milliseconds: 16 ms frames for both
constexpr int kFrameMs = 16;

// Durations between 1 and 2 s, so laps end spread over the frames.
float duration(int i) { return 1.0f + static_cast<float>(i % 100) * 0.01f; }

void report(benchmark::State& state, long allocs) {
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_SimpleTween_Update(benchmark::State& state) {
    SimpleTween::tweenObjects.clear();
    SimpleTween driver;
    std::vector<int> owners(100);
    std::vector<float> sink(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* out = &sink[i];
        SimpleTween::Value(&owners[i % 100], 0.0f, 1.0f, duration(i))
            .SetEase(EaseAnim::EaseOutBounce)
            .SetCycled()
            .SetOnUpdate([out](float v) { *out = v; });
    }
    for (int f = 0; f < 200; ++f) driver.UpdatePool(kFrame);  // warm: every tween has lapped
    const long before = allocations;
    for (auto _ : state) {
        driver.UpdatePool(kFrame);
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    report(state, allocations - before);
    SimpleTween::tweenObjects.clear();
}
BENCHMARK(BM_SimpleTween_Update);

#if VR_HAVE_TWEENY
// The same tweens through tweeny: each steps by the frame and hands its value back.
struct TweenyPool {
    std::vector<tweeny::tween<float>> tweens;
    std::vector<float> sink = std::vector<float>(kTweens);
    TweenyPool() {
        tweens.reserve(kTweens);
        for (int i = 0; i < kTweens; ++i)
            tweens.push_back(tweeny::from(0.0f)
                                 .to(1.0f)
                                 .during(static_cast<uint16_t>(duration(i) * 1000.0f))
                                 .via(tweeny::easing::bounceOut));
    }
    void frame() {
        for (int i = 0; i < kTweens; ++i) {
            tweeny::tween<float>& t = tweens[i];
            sink[i] = t.step(kFrameMs);
            if (t.progress() >= 1.0f) t.seek(0);  // lap again, as the cycled tweens do
        }
    }
};

void BM_Tweeny_Update(benchmark::State& state) {
    TweenyPool pool;
    for (int f = 0; f < 200; ++f) pool.frame();
    const long before = allocations;
    for (auto _ : state) {
        pool.frame();
        benchmark::DoNotOptimize(pool.sink.data());
        benchmark::ClobberMemory();
    }
    report(state, allocations - before);
}
BENCHMARK(BM_Tweeny_Update);

// Both pools frame by frame in turn, so that a busy machine slows both alike: the ratio is the
// figure to read.
void BM_SideBySide(benchmark::State& state) {
    SimpleTween::tweenObjects.clear();
    SimpleTween driver;
    std::vector<int> owners(100);
    std::vector<float> sink(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* out = &sink[i];
        SimpleTween::Value(&owners[i % 100], 0.0f, 1.0f, duration(i))
            .SetEase(EaseAnim::EaseOutBounce)
            .SetCycled()
            .SetOnUpdate([out](float v) { *out = v; });
    }
    TweenyPool other;
    for (int f = 0; f < 200; ++f) {
        driver.UpdatePool(kFrame);
        other.frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        driver.UpdatePool(kFrame);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        other.frame();
        benchmark::ClobberMemory();
        ours += t1 - t0;
        theirs += Clock::now() - t1;
    }
    const double frames = static_cast<double>(state.iterations()) * kTweens;
    state.counters["kit_ns"] = std::chrono::duration<double, std::nano>(ours).count() / frames;
    state.counters["tweeny_ns"] = std::chrono::duration<double, std::nano>(theirs).count() / frames;
    state.counters["kit_over_tweeny"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
    SimpleTween::tweenObjects.clear();
}
BENCHMARK(BM_SideBySide);
#endif

// The curve alone over the same tweens: the floor under any tween kit.
void BM_BareCurveLoop(benchmark::State& state) {
    std::vector<float> t(kTweens, 0.0f), d(kTweens), sink(kTweens);
    for (int i = 0; i < kTweens; ++i) d[i] = duration(i);
    const long before = allocations;
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            t[i] += kFrame;
            if (t[i] >= d[i]) t[i] = 0.0f;
            sink[i] = Zemko::Easing::EaseOutBounce(t[i], 1.0f, d[i]);
        }
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    report(state, allocations - before);
}
BENCHMARK(BM_BareCurveLoop);

// Cancel(owner) in a pool of 10,000 running tweens: range(0) tweens belong to the cancelled owner
// (0: the scan alone). They are started again outside the timing.
void BM_SimpleTween_CancelOwner(benchmark::State& state) {
    const int mine = static_cast<int>(state.range(0));
    SimpleTween::tweenObjects.clear();
    std::vector<int> owners(1000);
    int target = 0;
    auto startMine = [&] {
        for (int i = 0; i < mine; ++i) SimpleTween::Value(&target, 0.0f, 1.0f, 1.0f).SetOnUpdate([](float) {});
    };
    startMine();
    for (int i = mine; i < kTweens; ++i)
        SimpleTween::Value(&owners[i % 1000], 0.0f, 1.0f, 1.0f).SetOnUpdate([](float) {});
    for (auto _ : state) {
        SimpleTween::Cancel(&target, false);
        state.PauseTiming();
        startMine();
        state.ResumeTiming();
    }
    SimpleTween::tweenObjects.clear();
}
BENCHMARK(BM_SimpleTween_CancelOwner)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
