#pragma once
// The window build's frame loop, apart from the window itself so it can be driven by synthetic
// events and a made-up clock: input mapping and pause while minimised or in the background around
// the frame driver (pacing, limits, the script, screenshots). The world's sound pauses with it.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "engine/driver/frame_driver.h"
#include "engine/sdl/input_mapper.h"

namespace engine {
class World;
}

namespace engine::sdl {

// Paused while the window is minimised or has lost the keyboard focus, or the app is in the
// background (phones), as a phone app pauses.
class Lifecycle {
public:
    // True when the event changed whether the program is paused.
    bool handle(const SDL_Event& e);
    bool paused() const { return minimized_ || !focused_ || background_; }

private:
    bool minimized_ = false;
    bool focused_ = true;  // until told otherwise: some desktops never report the first focus
    bool background_ = false;
};

// When the next frame is due, for a loop that keeps a steady rate by sleeping between frames.
// A frame that ends late is not made up for by a burst of frames: past one period late, the rate
// starts afresh from then.
class FrameClock {
public:
    explicit FrameClock(double period) : period_(period) {}
    // Seconds to sleep after a frame that ended at `now`. `waited`: its present waited for the
    // display (vsync), so the display's rhythm is the clock and the next frame may start at once.
    double next(double now, bool waited);
    void restart() { started_ = false; }  // after a pause

private:
    double period_;
    double due_ = 0.0;  // when the next frame is to start
    bool started_ = false;
};

// The window's own hooks; the frame itself is the driver's (see frame_driver.h).
struct LoopHooks {
    std::function<void(bool paused)> pausedChanged;  // after the world's sound paused or resumed
    std::function<void()> toggleFullscreen;
    std::function<void()> resized;                // the window's size changed
    std::function<void(World&)> redraw;           // draw and show the frame as it is (paused)
    std::function<void()> screenLost;             // see screenLost(): the window's picture may be gone
    std::function<void(const SDL_Event&)> other;  // controllers and the like
};

// True for the events after which the window may no longer show the last picture presented
// (uncovered, resized, shown again, focus changed, the renderer's textures lost): the next frame is
// drawn even when it shows the same.
bool screenLost(const SDL_Event& e);

class FrameLoop {
public:
    FrameLoop(FrameDriver& driver, LoopHooks hooks);

    InputMapper& mapper() { return mapper_; }
    FramePacer& pacer() { return driver_.pacer(); }

    void handle(const SDL_Event& e);
    // One frame at real time `now` (seconds), unless paused. False once the run is over (quit
    // asked, a limit reached, the script done).
    bool step(double now);

    bool paused() const { return lifecycle_.paused(); }
    bool quitRequested() const { return driver_.quitAsked(); }
    long long framesRun() const { return driver_.framesRun(); }

    // A picture of the next drawn frame (the script's screenshot action).
    void requestCapture(std::string file) { driver_.requestCapture(std::move(file)); }

private:
    FrameDriver& driver_;
    World& world_;
    LoopHooks hooks_;
    InputMapper mapper_;
    Lifecycle lifecycle_;
};

}  // namespace engine::sdl
