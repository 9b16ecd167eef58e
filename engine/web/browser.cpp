/*
 * Drives the desktop's passes from the page's animation callbacks and hands calls coming from the
 * page to the Browser that is running. open() builds the desktop, run() stores the driver and
 * registers the object, and frame() then makes one pass per callback until the desktop reports no
 * more. Until run() has registered an object, and after that object is destroyed, the exported
 * functions do nothing or answer with an empty string.
 */
#include "engine/web/browser.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/driver/frame_driver.h"
#include "engine/sdl/desktop.h"
#include "engine/ui/graphic.h"
#include "engine/ui/locate.h"

namespace engine::web {
namespace {
Browser* running = nullptr;  // the one whose frames the page runs

// Tells the page the first frame is on the screen (it takes its loading screen away).
void tellPageStarted() {
    EM_ASM({
        if (Module['vantorStarted']) Module['vantorStarted']();
    });
}
}  // namespace

std::unique_ptr<Browser> Browser::open(const ProgramInfo& program, std::string& error) {
    sdl::WindowSettings settings;
    settings.title = program.title;
    std::unique_ptr<Browser> b(new Browser());
    b->desktop_ = sdl::Desktop::open(settings, error, program);
    if (!b->desktop_) return nullptr;
    return b;
}

Browser::~Browser() {
    // Only the registered object clears the pointer, so destroying one that never ran leaves a
    // running one reachable.
    if (running == this) running = nullptr;
}

std::unique_ptr<Device> Browser::makeDevice(const std::string& assetsDir, const std::string& dataDir) {
    return desktop_->makeDevice(assetsDir, dataDir);
}

void Browser::attach(World& world, Device& device, const std::string& assetsDir) {
    desktop_->attach(world, device, assetsDir);
}

int Browser::run(FrameDriver& driver) {
    driver_ = &driver;
    running = this;
    desktop_->begin(driver);
    // 0 frames a second: the page's animation frames. True: main ends here without returning.
    emscripten_set_main_loop_arg(&Browser::frame, this, 0, 1);
    return 0;  // not reached
}

void Browser::frame(void* self) {
    auto* b = static_cast<Browser*>(self);
    const bool more = b->desktop_->pass();
    // A pass may run no frame, so the count is checked after each pass until it passes zero.
    // Testing it before the return below means a run that ends on its first frame still tells the
    // page.
    if (!b->started_ && b->driver_->framesRun() > 0) {
        b->started_ = true;
        tellPageStarted();
    }
    if (more) return;
    // No further callback may come once the driver has finished, and run() has no caller left to
    // take the status, so it is logged.
    emscripten_cancel_main_loop();
    const int status = b->driver_->finish();
    Log::info("The run is over (status " + std::to_string(status) + ").");
}

std::string Browser::locate(const std::string& name) {
    if (!driver_) return {};
    const auto p = locateOnScreen(driver_->world(), name);
    // The coordinates are floats, so a point at 120.5, 48 gives "120.500000 48.000000".
    return p ? std::to_string(p->x) + " " + std::to_string(p->y) : std::string();
}

std::string Browser::text(const std::string& name) {
    if (!driver_) return {};
    Object* o = findShown(driver_->world(), name);
    const Text* t = o ? o->get<Text>() : nullptr;
    return t ? t->text() : std::string();
}

void Browser::back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    // SDL copies the event into its queue, so the same struct can be changed and pushed again as
    // the release.
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void Browser::background(bool hidden) {
    // At once: a hidden page gets no more animation frames, and the page writes the player's
    // folder back right after this returns.
    SDL_Event e{};
    e.type = hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    desktop_->handle(e);
}

}  // namespace engine::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void vr_web_back() {
    if (engine::web::running) engine::web::running->back();
}
EMSCRIPTEN_KEEPALIVE void vr_web_background() {
    if (engine::web::running) engine::web::running->background(true);
}
EMSCRIPTEN_KEEPALIVE void vr_web_foreground() {
    if (engine::web::running) engine::web::running->background(false);
}
EMSCRIPTEN_KEEPALIVE const char* vr_web_locate(const char* name) {
    // The returned pointer refers to this static string and holds until the next call, so the page
    // must copy the text before asking again.
    static std::string answer;
    answer = engine::web::running && name ? engine::web::running->locate(name) : std::string();
    return answer.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* vr_web_text(const char* name) {
    static std::string answer;
    answer = engine::web::running && name ? engine::web::running->text(name) : std::string();
    return answer.c_str();
}
}
