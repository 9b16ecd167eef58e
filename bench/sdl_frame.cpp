// The pixel work of one game-play frame in the window, beside its floor. Run it under a display at
// 1920 x 1080, once per renderer:
//
//   Xvfb :82 -screen 0 1920x1080x24 &
//   DISPLAY=:82 SDL_AUDIODRIVER=dummy bench/bench_sdl_frame                          (OpenGL on llvmpipe)
//   DISPLAY=:82 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software bench/bench_sdl_frame
//
// The software renderer's frames are shown without SDL's OpenGL framebuffer
// (SDL_FRAMEBUFFER_ACCELERATION=0 unless given), as the other window benchmarks show them.
//
// BM_GamePlayFrame: the run scene the game's content builds, a few seconds into a run the bot plays,
// drawn by the painter into a 1920 x 1080 window. Frame by frame, interleaved with it: one
// full-screen opaque copy of a 1920 x 1080 texture (the floor: every pixel written once, nothing
// read) and the same copy blended (one full-screen blended layer, as every layer was drawn). Counters: the medians in
// ms (frame_ms, copy_ms, blended_ms), frame_ms / copy_ms as ratio (and ratio_p90 over the frames' own pairs), and what
// the painter handed the renderer per frame (geometry, copies, fills, clears). sync:0 times each up to a one-pixel read
// back, which waits until the renderer has drawn everything (OpenGL queues its work); sync:1 up to the end of
// SDL_RenderPresent instead. The floor's texture is ARGB8888, as the game's blended pictures are; the
// same copy from a texture in the window's own pixel format (the fastest full-screen opaque copy: SDL's
// software renderer copies it row by row) is the second peer: copy_native_ms and ratio_native.
//
// BM_GamePlayWindowFrame: the same game-play frames as the window paints them when it keeps its
// picture between presents: only the areas that changed since the frame before (engine::sdl::Damage,
// as the window's draw hook finds them), over the picture presented before. The copies would break
// that picture, so the two go in blocks: 10 game frames, then 10 opaque copies, then one untimed whole
// repaint of the game's frame that puts its picture back (and 10 copies of the native floor). The software renderer's
// frames are shown as the window shows them: only the areas painted. Counters as above, plus `repainted` (the median
// share of the screen a frame repaints), `areas` (per frame) and `stale` (pixels of the picture after each block of
// game frames that differ from a whole repaint of the same frame: must be 0). A full frame stays the worst case (a
// window that does not keep its picture): see BM_GamePlayFrame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/window_game.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/sdl/damage.h"
#include "engine/sdl/desktop.h"
#include "game/autoplay/Bot.h"
#include "game/content/content.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr glm::ivec2 kSize{1920, 1080};

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// The counters both frame benchmarks report: the frames' and the copies' medians, their ratio, and
// what the painter handed the renderer per frame.
void reportFrames(benchmark::State& state, const std::vector<double>& frameMs, const std::vector<double>& copyMs,
                  const std::vector<double>& ratios, const engine::sdl::Painter::Calls& calls,
                  const engine::sdl::Painter::Calls& most, long long frames) {
    const double n = double(std::max(1LL, frames));
    state.counters["frame_ms"] = median(frameMs);
    state.counters["copy_ms"] = median(copyMs);
    state.counters["ratio"] = median(copyMs) > 0.0 ? median(frameMs) / median(copyMs) : 0.0;
    state.counters["ratio_p90"] = percentile(ratios, 0.9);
    state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
    state.counters["geometry"] = double(calls.geometry) / n;
    state.counters["copies"] = double(calls.copies) / n;
    state.counters["fills"] = double(calls.fills) / n;
    state.counters["clears"] = double(calls.clears) / n;
    state.counters["calls_max"] = double(most.total());
}

// The second peer: the copy from the native floor, and the frames beside it.
void reportNative(benchmark::State& state, const std::vector<double>& frameMs, const std::vector<double>& nativeMs) {
    state.counters["copy_native_ms"] = median(nativeMs);
    state.counters["ratio_native"] = median(nativeMs) > 0.0 ? median(frameMs) / median(nativeMs) : 0.0;
}

// The program's world in the window, as vantor-run builds it, with the bot playing.
struct Game {
    std::unique_ptr<engine::sdl::Desktop> desktop;
    std::string folder;
    engine::PrefStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Device> device;
    autoplay::Bot bot;
    engine::DrawList list;

    bool open(std::string& error) {
        engine::Log::setSink(engine::Log::Sink::None);
        if (const char* driver = getenv("SDL_RENDER_DRIVER"); driver && std::string(driver) == "software")
            setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        desktop = engine::sdl::Desktop::open({"Vantor Run bench", kSize, false}, error);
        if (!desktop) return false;
        if (desktop->window().pixelSize() != kSize) {
            error = "the window is not 1920 x 1080 (is the display that big?)";
            return false;
        }
        char pattern[] = "/tmp/vr-bench-frame-XXXXXX";
        folder = mkdtemp(pattern);
        world = std::make_unique<engine::World>();
        device = bench::setUpGameWorld(*desktop, *world, prefs, bench::assetsDir(), folder);
        return true;
    }
    ~Game() {
        world.reset();
        desktop.reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    // One frame of the game up to its draw list (not timed).
    void step() {
        desktop->painter().textures().pump(0.004);  // pictures made on the workers, as the window loop does
        bot.beforeFrame(*world);
        world->frame(kDt);
        engine::buildDrawList(*world, list);
    }
    void finishStep() { world->endFrame(); }
    SDL_Renderer* renderer() const { return desktop->window().renderer(); }
};

// Waits until everything drawn so far is on the target (sync 0) or presents it (sync 1).
void finish(SDL_Renderer* r, int sync) {
    if (sync == 1) {
        SDL_RenderPresent(r);
        return;
    }
    const SDL_Rect one{kSize.x / 2, kSize.y / 2, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

// One full-screen copy of the floor's picture in `mode`, timed as the frames are (ms).
double timeCopy(SDL_Renderer* r, SDL_Texture* floor, SDL_BlendMode mode, int sync) {
    const auto t0 = std::chrono::steady_clock::now();
    SDL_SetTextureBlendMode(floor, mode);
    SDL_RenderCopy(r, floor, nullptr, nullptr);
    finish(r, sync);
    const auto t1 = std::chrono::steady_clock::now();
    if (sync == 0) SDL_RenderPresent(r);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The floor's picture: a full-screen texture of the game's own colours (what it shows does not
// change what a copy costs), ARGB8888 or in the window's format when that is XRGB8888 (the same bytes).
SDL_Texture* makeFloor(SDL_Renderer* r, bool native = false) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* w = SDL_RenderGetWindow(r); native && w && SDL_GetWindowPixelFormat(w) == SDL_PIXELFORMAT_RGB888)
        format = SDL_PIXELFORMAT_RGB888;
    SDL_Texture* floor = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, kSize.x, kSize.y);
    std::vector<Uint32> pixels(size_t(kSize.x) * size_t(kSize.y));
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x)
            pixels[size_t(y) * size_t(kSize.x) + size_t(x)] =
                0xFF000000u | Uint32(x * 255 / kSize.x) << 16 | Uint32(y * 255 / kSize.y) << 8 | 0x80u;
    SDL_UpdateTexture(floor, nullptr, pixels.data(), kSize.x * 4);
    return floor;
}

// The two peers: the floor's picture in ARGB8888 and in the window's own format.
struct Floors {
    explicit Floors(SDL_Renderer* r) : argb(makeFloor(r)), native(makeFloor(r, true)) {}
    ~Floors() {
        SDL_DestroyTexture(argb);
        SDL_DestroyTexture(native);
    }
    Floors(const Floors&) = delete;
    Floors& operator=(const Floors&) = delete;
    SDL_Texture* argb;
    SDL_Texture* native;
};

// Into the run: the bot taps to start and plays; every frame drawn, so the pictures are made.
bool startRun(Game& game) {
    bool running = false;
    for (int i = 0; i < 60 * 60 && !running; ++i) {
        game.step();
        game.desktop->painter().draw(game.list);
        SDL_RenderPresent(game.renderer());
        game.finishStep();
        const Obstical* course = Obstical::instance.get();
        running = course && Obstical::tabToStart && course->timer >= 3.0f;
    }
    game.desktop->painter().textures().finishAll();  // every picture there before the timed frames
    return running;
}

// The window's whole picture.
void readWindow(SDL_Renderer* r, std::vector<Uint32>& out) {
    out.resize(size_t(kSize.x) * size_t(kSize.y));
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), kSize.x * 4);
}

// Pixels that differ by more than a rounding step.
long long differences(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    long long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            if (d > 2 || d < -2) {
                ++n;
                break;
            }
        }
    return n;
}

void BM_GamePlayFrame(benchmark::State& state) {
    const int sync = int(state.range(0));
    std::string error;
    Game game;
    if (!game.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_Renderer* r = game.renderer();
    engine::sdl::Painter& painter = game.desktop->painter();
    const Floors floors(r);
    if (!startRun(game)) {
        state.SkipWithError("the bot did not start a run");
        return;
    }
    std::vector<double> frameMs, copyMs, blendedMs, nativeMs, ratios;
    engine::sdl::Painter::Calls calls, most;
    long long frames = 0;
    for (auto _ : state) {
        game.step();
        auto t0 = std::chrono::steady_clock::now();
        painter.draw(game.list);
        finish(r, sync);
        auto t1 = std::chrono::steady_clock::now();
        game.finishStep();
        const engine::sdl::Painter::Calls& c = painter.calls();
        calls.geometry += c.geometry, calls.copies += c.copies, calls.fills += c.fills, calls.clears += c.clears;
        if (c.total() > most.total()) most = c;
        ++frames;
        if (sync == 0) SDL_RenderPresent(r);
        const double frame = std::chrono::duration<double, std::milli>(t1 - t0).count();

        const double copy = timeCopy(r, floors.argb, SDL_BLENDMODE_NONE, sync);
        const double blended = timeCopy(r, floors.argb, SDL_BLENDMODE_BLEND, sync);
        nativeMs.push_back(timeCopy(r, floors.native, SDL_BLENDMODE_NONE, sync));

        state.SetIterationTime(frame / 1000.0);
        frameMs.push_back(frame);
        copyMs.push_back(copy);
        blendedMs.push_back(blended);
        ratios.push_back(frame / copy);
        if (Collectoranddestroyer::isGameOver) {
            state.SkipWithError("the runner died");
            break;
        }
    }
    reportFrames(state, frameMs, copyMs, ratios, calls, most, frames);
    state.counters["blended_ms"] = median(blendedMs);
    reportNative(state, frameMs, nativeMs);
    state.SetLabel(game.desktop->window().rendererName());
}
BENCHMARK(BM_GamePlayFrame)
    ->ArgName("sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void BM_GamePlayWindowFrame(benchmark::State& state) {
    const int sync = int(state.range(0));
    constexpr int kBlock = 10;
    std::string error;
    Game game;
    if (!game.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_Renderer* r = game.renderer();
    engine::sdl::Painter& painter = game.desktop->painter();
    const Floors floors(r);
    if (!startRun(game)) {
        state.SkipWithError("the bot did not start a run");
        return;
    }
    engine::sdl::Damage damage;
    damage.setTextBounds([&](const engine::DrawItem& item) { return painter.textBounds(item); });
    std::vector<uint64_t> prints;
    uint64_t pictures = painter.textures().changes();
    // The game's picture in the window, whole, with the damage counted from it.
    auto repaintWhole = [&] {
        damage.reset();
        engine::fingerprint(game.list, &prints);
        painter.draw(game.list, {0.0f, 0.0f}, damage.compare(game.list, {0.0f, 0.0f}, prints));
    };
    // As the window shows a frame: the software renderer's only where it was painted.
    const bool software = game.desktop->window().keepsPicture();
    auto present = [&](const std::vector<SDL_Rect>& areas) {
        if (software && !areas.empty() && SDL_RenderFlush(r) == 0 &&
            SDL_UpdateWindowSurfaceRects(game.desktop->window().window(), areas.data(), int(areas.size())) == 0)
            return;
        SDL_RenderPresent(r);
    };
    repaintWhole();
    SDL_RenderPresent(r);
    std::vector<double> frameMs, copyMs, nativeMs, ratios, repainted;
    std::vector<Uint32> kept, whole;
    engine::sdl::Painter::Calls calls, most;
    long long frames = 0, areas = 0, stale = 0;
    for (auto _ : state) {
        game.step();
        auto t0 = std::chrono::steady_clock::now();
        // As the window's draw hook does: a sprite picture changed, all is drawn again.
        if (const uint64_t c = painter.textures().changes(); c != pictures) {
            pictures = c;
            damage.reset();
        }
        engine::fingerprint(game.list, &prints);
        const std::vector<SDL_Rect>& at = damage.compare(game.list, {0.0f, 0.0f}, prints);
        painter.draw(game.list, {0.0f, 0.0f}, at);
        if (sync == 0) finish(r, 0);
        if (sync == 1) present(painter.painted());
        auto t1 = std::chrono::steady_clock::now();
        if (sync == 0) present(painter.painted());
        const double frame = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(frame / 1000.0);
        frameMs.push_back(frame);
        double share = 0.0;
        for (const SDL_Rect& a : painter.painted()) share += double(a.w) * double(a.h) / double(kSize.x * kSize.y);
        repainted.push_back(share);
        areas += static_cast<long long>(painter.painted().size());
        const engine::sdl::Painter::Calls& c = painter.calls();
        calls.geometry += c.geometry, calls.copies += c.copies, calls.fills += c.fills, calls.clears += c.clears;
        if (c.total() > most.total()) most = c;
        ++frames;
        if (frames % kBlock == 0) {
            // Untimed: the picture kept against a whole repaint of the same frame, then the copies,
            // then the game's picture put back.
            readWindow(r, kept);
            painter.draw(game.list);
            readWindow(r, whole);
            stale += differences(kept, whole);
            for (int k = 0; k < kBlock; ++k) {
                const double copy = timeCopy(r, floors.argb, SDL_BLENDMODE_NONE, sync);
                copyMs.push_back(copy);
                ratios.push_back(frameMs[frameMs.size() - size_t(kBlock) + size_t(k)] / copy);
            }
            for (int k = 0; k < kBlock; ++k) nativeMs.push_back(timeCopy(r, floors.native, SDL_BLENDMODE_NONE, sync));
            repaintWhole();
            SDL_RenderPresent(r);
        }
        game.finishStep();
        if (Collectoranddestroyer::isGameOver) {
            state.SkipWithError("the runner died");
            break;
        }
    }
    reportFrames(state, frameMs, copyMs, ratios, calls, most, frames);
    reportNative(state, frameMs, nativeMs);
    state.counters["repainted"] = median(repainted);
    state.counters["areas"] = double(areas) / double(std::max(1LL, frames));
    state.counters["stale"] = double(stale);
    state.SetLabel(game.desktop->window().rendererName());
}
BENCHMARK(BM_GamePlayWindowFrame)
    ->ArgName("sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
