/*
 * Sends each SDL event to whoever needs it and runs frames through the driver while the program is
 * not paused. FrameLoop::handle first reports a lost picture, then lets Lifecycle judge the pause
 * state, and only then treats the event as a window change or as input. FrameLoop::step relies on
 * that pause state. FrameClock is separate arithmetic for sleeping between frames and shares
 * nothing with the loop.
 */
#include "engine/sdl/frame_loop.h"

#include <algorithm>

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
    // Compares the combined state, so losing focus and then being minimised reports one change,
    // not two.
    return paused() != before;
}

FrameLoop::FrameLoop(FrameDriver& driver, LoopHooks hooks)
    : driver_(driver), world_(driver.world()), hooks_(std::move(hooks)) {}

double FrameClock::next(double now, bool waited) {
    if (!started_ || waited) {
        started_ = true;
        // The first frame sets the rhythm one period ahead; after a vsync wait the sleep is zero.
        due_ = now + (waited ? 0.0 : period_);
        return due_ - now;
    }
    due_ += period_;
    // With a period of 0.010 and a frame due at 1.010, ending at 1.015 keeps 1.010, so the next is
    // due at 1.020 and the delay is caught up. Ending at 1.025 is over a period late, so the due
    // time becomes 1.025.
    if (due_ < now - period_) due_ = now;
    return std::max(0.0, due_ - now);
}

bool screenLost(const SDL_Event& e) {
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return true;
        default:
            return false;
    }
}

void FrameLoop::handle(const SDL_Event& e) {
    // Does not end the handling: a lost focus, for one, both spoils the picture and pauses.
    if (screenLost(e)) {
        driver_.screenLost();
        if (hooks_.screenLost) hooks_.screenLost();
    }
    if (lifecycle_.handle(e)) {
        if (lifecycle_.paused()) {
            // Let go before the world pauses, as the real releases may go to another window.
            mapper_.releaseAll(world_.input());
            Log::info("Paused in the background.");
        } else {
            driver_.pacer().restart();
            Log::info("Back in the foreground.");
        }
        world_.applicationPaused(lifecycle_.paused());  // the systems (sound among them) pause with it
        if (hooks_.pausedChanged) hooks_.pausedChanged(lifecycle_.paused());
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && hooks_.resized) hooks_.resized();
        // Paused but seen (behind another window): show the frame again without moving on.
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            lifecycle_.paused() && driver_.framesRun() > 0 && hooks_.redraw)
            hooks_.redraw(world_);
        return;
    }
    switch (mapper_.handle(e, world_.input())) {
        case InputAction::Quit:
            driver_.quit();
            break;
        case InputAction::ToggleFullscreen:
            if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
            break;
        // Also reached for events the mapper has used, such as mouse moves, so the hook sees those
        // too.
        case InputAction::None:
            if (hooks_.other) hooks_.other(e);
            break;
    }
}

bool FrameLoop::step(double now) {
    // Checked before the pause, so that a quit asked while paused still ends the loop; a pause
    // itself returns true to keep it going.
    if (driver_.over()) return false;
    if (lifecycle_.paused()) return true;
    return driver_.frame(now);
}

}  // namespace engine::sdl
