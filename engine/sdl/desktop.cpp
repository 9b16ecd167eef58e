#include "engine/sdl/desktop.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/screenshot.h"

namespace engine::sdl {
namespace {
// The time a frame spends on sprite pictures before it is drawn: uploading finished ones (at least
// one), and in a browser first making them (half of it; more there, as the preloader's frames are
// light and a browser has no other thread to make them on).
#ifdef __EMSCRIPTEN__
constexpr double kPictureSeconds = 0.012;
#else
constexpr double kPictureSeconds = 0.004;
#endif
// The time a frame spends on the draw warm-up (at least one kind).
constexpr double kWarmUpSeconds = 0.004;
// The screen after the preloader, when its texts were not made ahead: the time each of its first
// frames spends laying them out (at least one), and how many frames may show nothing new for it.
constexpr double kArrivalTextSeconds = 0.007;
constexpr int kArrivalFrames = 2;
}  // namespace

std::string fallbackFontPath(const std::string& assetsDir) { return assetsDir + "/fonts/DejaVuSans.ttf"; }

std::string cacheFolder(const std::string& program) {
    if (program.empty()) return {};
    if (const char* x = SDL_getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/" + program;
    if (const char* h = SDL_getenv("HOME"); h && *h) return std::string(h) + "/.cache/" + program;
    return {};
}

void CameraShake::start(double now, float pixels, double seconds) {
    from_ = now;
    until_ = now + seconds;
    pixels_ = pixels;
}

glm::vec2 CameraShake::offset(double now) const {
    if (!active(now)) return {0.0f, 0.0f};
    const double t = now - from_;
    const float fade = static_cast<float>((until_ - now) / (until_ - from_));
    return glm::vec2(std::sin(t * 90.0), std::cos(t * 70.0)) * (pixels_ * fade);
}

std::unique_ptr<Desktop> Desktop::open(const WindowSettings& settings, std::string& error, const ProgramInfo& program) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    // With no display SDL picks a driver that draws nowhere (offscreen, dummy): that is no window
    // for a player, unless it was asked for by name (tests, benchmarks).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = "cannot open a window: no display was found";
        SDL_Quit();
        return nullptr;
    }
    // SDL fills its table of processor features on first use, without a lock: threads filling it
    // at once can lose features for the whole run (then, on x86-64, SDL has no sample converter and
    // every sound of another rate fails to load). Filled here, before the sprite workers and the
    // sound decoder start.
    SDL_HasSSE2();
    std::unique_ptr<Desktop> d(new Desktop());
    d->program_ = program;
    d->start_ = SDL_GetPerformanceCounter();
    d->window_ = Window::open(settings, error);
    if (!d->window_) return nullptr;
    if (TTF_Init() != 0) Log::error(std::string("Cannot start the font renderer: ") + TTF_GetError());
    d->kept_ = KeptPicture(d->window_->keepsPicture());
    d->warmUp_ = std::make_unique<DrawWarmUp>(d->window_->renderer());
    d->painter_ = std::make_unique<Painter>(d->window_->renderer());
    d->damage_.setTextBounds([p = d->painter_.get()](const DrawItem& item) { return p->textBounds(item); });
    // The software renderer puts upright UI pictures on whole pixels: a frame is new only when
    // one lands on other pixels.
    d->wholePixels_ = d->window_->rendererName() == "software";
    d->texels_ = [t = &d->painter_->textures()](const DrawItem& item, glm::ivec2 size, glm::vec4 art) {
        return item.sprite ? t->drawnTexels(*item.sprite, size, art) : glm::vec2(0.0f);
    };
    // Pictures are made on worker threads (in a browser, on the frame thread between frames).
#ifdef __EMSCRIPTEN__
    d->painter_->textures().startWorkers(0);
#else
    d->painter_->textures().startWorkers(int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u)) - 1);
#endif
    const std::string cache = cacheFolder(program.name);
    if (!cache.empty()) d->painter_->textures().removeOldCache(cache + "/sprites");
#ifndef __EMSCRIPTEN__
    if (!cache.empty()) d->screens_ = ScreenWarmUp(cache + "/first-screen");
#endif
    Log::info("Window open with the " + d->window_->rendererName() + " renderer" +
              (d->window_->vsync() ? ", vsync on." : ", vsync off."));
    return d;
}

Desktop::~Desktop() {
    warmUp_.reset();
    painter_.reset();
    window_.reset();
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

double Desktop::now() const {
    return double(SDL_GetPerformanceCounter() - start_) / double(SDL_GetPerformanceFrequency());
}

void Desktop::syncScreen(World& world, FrameLoop* loop) {
    const glm::ivec2 px = window_->pixelSize(), pt = window_->pointSize();
    Screen& screen = RenderSystem::of(world).screen();
    screen.width = px.x;
    screen.height = px.y;
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_->window());
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
        screen.dpi = ddpi * (pt.x > 0 ? float(px.x) / float(pt.x) : 1.0f);
    if (loop) loop->mapper().setWindowSize(pt, px);
}

std::string Desktop::dataFolder() const { return program_.name.empty() ? std::string() : prefPath(program_.name); }

std::unique_ptr<Device> Desktop::makeDevice(const std::string& assetsDir, const std::string& dataDir) {
    auto d = std::make_unique<DesktopDevice>(assetsDir, dataDir);
    d->setVersion(program_.version);
    return d;
}

void Desktop::attach(World& world, Device& device, const std::string& assetsDir) {
    device_ = dynamic_cast<DesktopDevice*>(&device);
    painter_->fonts().setFallback(fallbackFontPath(assetsDir));
    if (device_) device_->setShaker([this] { shake_.start(now(), 10.0f * float(window_->pixelSize().y) / 720.0f); });
    // Opened once the first frame is out (see audio.h).
    auto audio = std::make_unique<MixerAudio>();
    audio_ = audio.get();
    AudioSystem::of(world).setOutput(std::move(audio));
    syncScreen(world, nullptr);
}

void Desktop::begin(FrameDriver& driver) {
    World& world = driver.world();
    world_ = &world;
    FrameHooks& frame = driver.hooks();
    frame.fingerprint = [this](World& w) {
        // Sprite pictures first: a picture that became ready is a change to show.
        TextureCache& textures = painter_->textures();
        SpriteLibrary& sprites = RenderSystem::of(w).sprites();
        const Screen& screen = RenderSystem::of(w).screen();
        const int scene = w.activeScene().buildIndex;
        // The warm-up waits until the first frame is out: that one is the start's.
        if (!firstPresent_)
            if (const float scale = sprites.takeWarmUpRequest(); scale > 0.0f) {
                textures.warmUp(sprites, scale);
                screens_.start(scene, {screen.width, screen.height}, textures, sprites);
            }
        if (screens_.active())
            screens_.step(scene, {screen.width, screen.height}, painter_->texts(), textures, sprites, kWarmUpSeconds);
        textures.pump(kPictureSeconds);
        makeMaskTargets({screen.width, screen.height});
        buildDrawList(w, list_);
        // The screen after the preloader with texts not made ahead (a first launch) lays them out
        // in its first frames, the preloader's picture staying up, and is painted in the next: no
        // frame holds the scene's start, all its texts and its first paint.
        if (screens_.arriving()) arrival_ = 0;
        if (arrival_ >= 0 && layOutArrival()) return shownPrint_;
        shakeOffset_ = shake_.offset(now());
        uint64_t offset;
        static_assert(sizeof offset == sizeof shakeOffset_);
        std::memcpy(&offset, &shakeOffset_, sizeof offset);
        uint64_t print = fingerprint(list_, &prints_);
        if (wholePixels_) print = damage_.wholePixelPrints(list_, prints_, texels_);
        shownPrint_ = print ^ offset ^ (textures.changes() * 0x9E3779B97F4A7C15ull);
        return shownPrint_;
    };
    frame.draw = [this, pictures = uint64_t(0)](World&) mutable {
        // A sprite's picture changed (made, or a bigger one in its place): all is drawn again.
        if (const uint64_t c = painter_->textures().changes(); c != pictures) {
            pictures = c;
            damage_.reset();
        }
        if (kept_.checking()) {
            readCorner([this](uint32_t c) { kept_.before(c); });
            if (!kept_.checking() && !keptTold_) {
                keptTold_ = true;
                Log::info(kept_.kept() ? "The window keeps its picture: frames repaint only what changed."
                                       : "The window does not keep its picture: frames are painted whole.");
            }
        }
        if (kept_.kept()) {
            const std::vector<SDL_Rect>& areas = damage_.compare(list_, shakeOffset_, prints_);
            if (!areas.empty()) warmUp(SDL_Point{areas[0].x + areas[0].w / 2, areas[0].y + areas[0].h / 2});
            painter_->draw(list_, shakeOffset_, areas);
            painted_ = painter_->painted();
        } else {
            const glm::ivec2 px = window_->pixelSize();
            warmUp(SDL_Point{px.x / 2, px.y / 2});
            painter_->draw(list_, shakeOffset_);
            damage_.reset();
            painted_.clear();
        }
        if (kept_.checking()) {
            readCorner([this](uint32_t c) {
                const uint32_t m = kept_.mark(c);
                SDL_Renderer* r = window_->renderer();
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, Uint8(m >> 16), Uint8(m >> 8), Uint8(m), 255);
                SDL_RenderDrawPoint(r, 0, 0);
            });
        }
    };
    frame.capture = [this](World&, const std::string& file) {
        // The whole picture: drawn again when bigger pictures were still being made.
        if (painter_->textures().finishAll()) {
            painter_->draw(list_, shakeOffset_);
            damage_.reset();
            painted_.clear();
            kept_.recheck();  // the corner's mark is painted over
        }
        return savePng(window_->renderer(), file);
    };
    frame.present = [this] {
        present();
        if (!firstPresent_) return;
        firstPresent_ = false;
        Log::info("First frame presented.");
        // The rest of the start: sound (in a browser only after the first touch), then controllers
        // (only needed for rumble).
#ifndef __EMSCRIPTEN__
        openAudio(*world_);
#endif
        if (device_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            device_->openControllers();
        } else if (device_) {
            Log::info(std::string("No game controllers: ") + SDL_GetError());
        }
    };
    LoopHooks hooks;
    hooks.redraw = [this](World& w) {
        buildDrawList(w, list_);
        painter_->draw(list_);
        damage_.reset();
        painted_.clear();
        kept_.recheck();  // this one carries no mark
        present();
    };
    hooks.screenLost = [this] {
        damage_.reset();
        kept_.recheck();
    };
    hooks.toggleFullscreen = [this] { window_->toggleFullscreen(); };
    hooks.resized = [this, &world] { syncScreen(world, loop_.get()); };
    hooks.other = [this](const SDL_Event& e) {
        if (device_) device_->handleEvent(e);
    };

    loop_ = std::make_unique<FrameLoop>(driver, std::move(hooks));
    syncScreen(world, loop_.get());
    loop_->pacer().setNominal(1.0f / float(window_->refreshRate()));
}

void Desktop::makeMaskTargets(glm::ivec2 size) {
    // After the draw warm-up (while it runs, an OpenGL driver's frames make programs), and not in
    // a frame whose size just changed (that frame draws everything again at the new size).
    const bool resized = size != aheadSize_;
    aheadSize_ = size;
    if (firstPresent_ || warmUp_ || resized) return;
    painter_->makeMaskTargets(size);
}

bool Desktop::layOutArrival() {
    const size_t lines = painter_->texts().size();
    const double until = now() + kArrivalTextSeconds;
    bool all = true;
    for (const DrawItem& item : list_.items) {
        if (item.kind != DrawKind::Text) continue;
        if (painter_->texts().size() != lines && now() >= until) {
            all = false;
            break;
        }
        painter_->textBounds(item);
    }
    // Its first frame, or one that ran out of time, shows nothing new; one that laid out the rest
    // of the texts, or made none, is painted.
    const bool made = painter_->texts().size() != lines;
    if (made && (arrival_ == 0 || !all) && ++arrival_ < kArrivalFrames) return true;
    arrival_ = -1;
    return false;
}

void Desktop::warmUp(SDL_Point spot) {
    // The first frame is the start's; the preloader's frames after it are light.
    if (!warmUp_ || firstPresent_) return;
    warmUp_->step(spot, kWarmUpSeconds);
    if (warmUp_->done()) warmUp_.reset();
}

void Desktop::present() {
    SDL_Renderer* r = window_->renderer();
    // SDL's own copy of the window holds the whole picture: only the painted areas need showing,
    // which spares copying the rest of it to the screen every frame.
    if (window_->keepsPicture() && !painted_.empty() && SDL_RenderFlush(r) == 0 &&
        SDL_UpdateWindowSurfaceRects(window_->window(), painted_.data(), int(painted_.size())) == 0)
        return;
    SDL_RenderPresent(r);
}

void Desktop::readCorner(const std::function<void(uint32_t)>& then) {
    Uint32 px = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    if (SDL_RenderReadPixels(window_->renderer(), &corner, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) {
        kept_.lost();
        return;
    }
    then(px & 0xFFFFFFu);
}

void Desktop::openAudio(World& world) {
    if (!audio_) return;
    // Every clip the game has is decoded ahead, off the frame thread.
    const AudioLibrary& clips = AudioSystem::of(world).library();
    std::vector<std::string> ahead;
    for (const std::string& name : clips.names())
        if (const AudioClip* c = clips.find(name)) ahead.push_back(c->path);
    if (!audio_->openDevice(std::move(ahead))) AudioSystem::of(world).setOutput(nullptr);
    audio_ = nullptr;
}

void Desktop::handle(const SDL_Event& e) {
#ifdef __EMSCRIPTEN__
    if (audio_ && (e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN))
        openAudio(*world_);
#endif
    loop_->handle(e);
}

bool Desktop::pass() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (loop_->paused() && !loop_->quitRequested()) return true;
    return loop_->step(now());
}

int Desktop::run(FrameDriver& driver) {
    begin(driver);
    FrameClock clock(1.0 / double(window_->refreshRate()));
    while (true) {
        if (!pass()) break;
        if (loop_->paused()) {
            // Nothing moves in the background: sleep until the window comes back.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 250)) handle(e);
            clock.restart();
            continue;
        }
        // A present with vsync waited for the display. Without vsync, or with nothing new shown,
        // sleep until the next frame is due rather than run faster than the display shows.
        const double t = now();
        const double wait = clock.next(t, window_->vsync() && driver.lastPresented());
        if (wait >= 0.001) SDL_Delay(Uint32(wait * 1000.0));
    }
    return driver.finish();
}

OffscreenCapture::~OffscreenCapture() {
    painter_.reset();
    target_.reset();
    if (ttf_) TTF_Quit();
}

bool OffscreenCapture::capture(World& world, const std::string& file) {
    if (failed_) return false;
    const Screen& screen = RenderSystem::of(world).screen();
    const glm::ivec2 size{std::max(1, screen.width), std::max(1, screen.height)};
    if (!target_ || target_->size() != size) {
        painter_.reset();
        std::string error;
        target_ = OffscreenTarget::create(size, error);
        if (!target_) {
            failed_ = true;
            Log::error("Cannot take screenshots: " + error);
            return false;
        }
        if (!ttf_) {
            ttf_ = TTF_Init() == 0;
            if (!ttf_) Log::error(std::string("Cannot start the font renderer: ") + TTF_GetError());
        }
        painter_ = std::make_unique<Painter>(target_->renderer(), fallbackFontPath(assets_));
    }
    buildDrawList(world, list_);
    painter_->draw(list_);
    return savePng(target_->renderer(), file);
}

std::function<bool(World&, const std::string& file)> offscreenPictures(const std::string& assetsDir) {
    auto capture = std::make_shared<OffscreenCapture>(assetsDir);
    return [capture](World& w, const std::string& file) { return capture->capture(w, file); };
}

}  // namespace engine::sdl
