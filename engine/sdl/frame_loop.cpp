#include "engine/sdl/frame_loop.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::sdl {

bool Lifecycle::handle(const SDL_Event& e) {
    const bool before = paused();
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimized_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                minimized_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                minimized_ = false;  // some window managers restore without saying so
                break;
            default:
                break;
        }
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) {
        background_ = true;
    } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
        background_ = false;
    }
    return paused() != before;
}

float FramePacer::next(double now, float maxFrame) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return std::min(nominal_, maxFrame);
    }
    const double dt = std::max(0.0, now - last_);
    last_ = now;
    return static_cast<float>(std::min<double>(dt, maxFrame));
}

FrameLoop::FrameLoop(World& world, const RunOptions& options, ScriptPlayer* script, LoopHooks hooks)
    : world_(world), options_(options), script_(script), hooks_(std::move(hooks)) {}

void FrameLoop::handle(const SDL_Event& e) {
    if (lifecycle_.handle(e)) {
        if (lifecycle_.paused()) {
            mapper_.releaseAll(world_.input());
            AudioSystem::of(world_).pauseAll();
            Log::info("Paused in the background.");
        } else {
            pacer_.restart();
            AudioSystem::of(world_).resumeAll();
            Log::info("Back in the foreground.");
        }
        if (hooks_.pausedChanged) hooks_.pausedChanged(lifecycle_.paused());
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && hooks_.resized) hooks_.resized();
        // Paused but seen (behind another window): show the frame again without moving on.
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            lifecycle_.paused() && frames_ > 0 && hooks_.redraw)
            hooks_.redraw(world_);
        return;
    }
    switch (mapper_.handle(e, world_.input())) {
        case InputAction::Quit:
            quit_ = true;
            break;
        case InputAction::ToggleFullscreen:
            if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
            break;
        case InputAction::None:
            if (hooks_.other) hooks_.other(e);
            break;
    }
}

bool FrameLoop::limitReached() const {
    if (options_.frames >= 0 && frames_ >= options_.frames) return true;
    if (options_.seconds >= 0.0 && world_.time().time + 1e-9 >= options_.seconds) return true;
    return false;
}

bool FrameLoop::step(double now) {
    if (quit_ || limitReached()) return false;
    if (lifecycle_.paused()) return true;
    if (script_) {
        script_->beforeFrame(world_);
        if (script_->quitRequested()) return false;
    }
    if (hooks_.beforeFrame) hooks_.beforeFrame(world_);
    const float dt = options_.fixedDtGiven ? options_.fixedDt : pacer_.next(now, world_.time().maxDeltaTime);
    world_.frame(dt);
    if (hooks_.draw) hooks_.draw(world_);
    if (!options_.screenshot.empty() && !shotTaken_ && world_.time().time + 1e-9 >= options_.screenshotAt) {
        shotTaken_ = true;
        if (hooks_.capture) hooks_.capture(options_.screenshot);
    }
    if (!pendingCapture_.empty()) {
        if (hooks_.capture) hooks_.capture(pendingCapture_);
        pendingCapture_.clear();
    }
    if (hooks_.present) hooks_.present();
    world_.endFrame();
    ++frames_;
    if (script_ && script_->finished() && options_.frames < 0 && options_.seconds < 0.0) return false;
    return !quit_ && !limitReached();
}

}  // namespace engine::sdl
