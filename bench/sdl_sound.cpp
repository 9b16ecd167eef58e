// The sound device opening as the game does it, with the build's own sounds (build/assets/sounds),
// to be run with a driver that mixes: SDL_AUDIODRIVER=dummy (the default here) or SDL_AUDIODRIVER=disk
// SDL_DISKAUDIOFILE=/dev/null.
//
//   BM_DeviceOpening  the music asked for before the device is there, the device opened with every
//       sound decoded ahead, then VR_BENCH_SECONDS (default 0.3) of frames 2 ms apart, each setting the
//       music's volume and starting and stopping an effect (the frame thread's sound calls).
//
// Counters, medians over the iterations (max_: the worst iteration):
//   open_ms      openDevice() itself;
//   call_max_ms  the longest sound call a frame made (waits for the mixer's lock or for a clip);
//   heard_ms     from openDevice() to the first mix with sound in it (the music starting);
//   gap_max_ms   the longest time between two mixes of the device (one mix is 21.3 ms of sound:
//                longer means the device waited, a hole in the sound).
//
//   BM_FirstUse  the device opened with nothing decoded ahead, as in a browser (no threads there):
//       music_ms, effect_ms  the frame's call starting the music loop, then an effect, each on its
//       clip's first use (medians; max_: the worst iteration).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/launch.h"
#include "engine/sdl/audio.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What the device's mixes tell, from its own thread.
struct Mixes {
    std::atomic<int64_t> firstHeard{0};  // steady clock ticks; 0: not yet
    std::atomic<int64_t> last{0};
    std::atomic<int64_t> longestGap{0};
};
Mixes mixes;

void SDLCALL onMix(void*, Uint8* stream, int len) {
    const int64_t now = Clock::now().time_since_epoch().count();
    if (const int64_t last = mixes.last.exchange(now); last != 0)
        mixes.longestGap = std::max(mixes.longestGap.load(), now - last);
    if (mixes.firstHeard == 0 && std::any_of(stream, stream + len, [](Uint8 b) { return b != 0; }))
        mixes.firstHeard = now;
}

double frameSeconds() {
    const char* v = std::getenv("VR_BENCH_SECONDS");
    const double s = v ? std::atof(v) : 0.0;
    return s > 0.0 ? s : 0.3;
}

void BM_DeviceOpening(benchmark::State& state) {
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_HasSSE2();  // as the game does before its threads start
    const std::string dir = (bench::buildDir() / "assets" / "sounds").string() + "/";
    const std::vector<std::string> names{"music_loop.ogg", "click.wav", "coin.wav",    "death.wav",    "flip.wav",
                                         "spin_tick.wav",  "win.wav",   "big_win.wav", "spin_loop.wav"};
    std::vector<std::string> ahead;
    for (const std::string& n : names) ahead.push_back(dir + n);
    const engine::AudioClip music{"music", -1.0f, dir + "music_loop.ogg"}, click{"click", -1.0f, dir + "click.wav"};
    std::vector<double> open, callMax, heard, gapMax;
    for (auto _ : state) {
        mixes.firstHeard = 0;
        mixes.last = 0;
        mixes.longestGap = 0;
        Mix_SetPostMix(onMix, nullptr);
        engine::sdl::MixerAudio out;
        const engine::VoiceId m = out.start({music, true, false, 0.6f});
        const auto t0 = Clock::now();
        if (!out.openDevice(ahead)) {
            state.SkipWithError("no sound device");
            return;
        }
        const auto t1 = Clock::now();
        double longest = 0.0;
        float volume = 0.6f;
        while (Clock::now() - t1 < std::chrono::duration<double>(frameSeconds())) {
            const auto a = Clock::now();
            out.advance(0.002f);
            out.setVolume(m, volume = volume > 0.55f ? 0.5f : 0.6f);
            out.stop(out.start({click, false, true, 0.0f}));
            longest = std::max(longest, ms(Clock::now() - a));
            SDL_Delay(2);
        }
        open.push_back(ms(t1 - t0));
        callMax.push_back(longest);
        const int64_t h = mixes.firstHeard;
        heard.push_back(h ? ms(Clock::duration(h) - t0.time_since_epoch()) : -1.0);
        gapMax.push_back(ms(Clock::duration(mixes.longestGap.load())));
    }
    const auto report = [&](const char* name, const std::vector<double>& v) {
        state.counters[name] = bench::median(v);
        state.counters[std::string("max_") + name] = bench::quantile(v, 1.0);
    };
    report("open_ms", open);
    report("call_max_ms", callMax);
    report("heard_ms", heard);
    report("gap_max_ms", gapMax);
}

void BM_FirstUse(benchmark::State& state) {
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_HasSSE2();
    const std::string dir = (bench::buildDir() / "assets" / "sounds").string() + "/";
    const engine::AudioClip music{"music", -1.0f, dir + "music_loop.ogg"}, click{"click", -1.0f, dir + "click.wav"};
    std::vector<double> musicMs, effectMs;
    for (auto _ : state) {
        engine::sdl::MixerAudio out;
        if (!out.openDevice()) {
            state.SkipWithError("no sound device");
            return;
        }
        SDL_Delay(50);  // the device running
        const auto t0 = Clock::now();
        out.start({music, true, false, 0.6f});
        const auto t1 = Clock::now();
        out.start({click, false, true, 0.0f});
        const auto t2 = Clock::now();
        musicMs.push_back(ms(t1 - t0));
        effectMs.push_back(ms(t2 - t1));
    }
    state.counters["music_ms"] = bench::median(musicMs);
    state.counters["max_music_ms"] = bench::quantile(musicMs, 1.0);
    state.counters["effect_ms"] = bench::median(effectMs);
    state.counters["max_effect_ms"] = bench::quantile(effectMs, 1.0);
}

}  // namespace

BENCHMARK(BM_FirstUse)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceOpening)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
