#pragma once
// The window build's frame loop, apart from the window itself so it can be driven by synthetic
// events and a made-up clock: input mapping, pause while minimised or in the background, frame
// pacing, frame and time limits, the script, screenshots. The world's sound pauses with the loop.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "engine/headless/options.h"
#include "engine/headless/script.h"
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

// Measures frame times. The first frame and the first after a pause get one nominal frame, so
// neither the start nor a pause jumps the game; a stall gets at most `maxFrame`.
class FramePacer {
public:
    explicit FramePacer(float nominal = 1.0f / 60.0f) : nominal_(nominal) {}
    float next(double now, float maxFrame);
    void restart() { started_ = false; }
    void setNominal(float n) { nominal_ = n; }
    float nominal() const { return nominal_; }

private:
    float nominal_;
    double last_ = 0.0;
    bool started_ = false;
};

struct LoopHooks {
    std::function<void(World&)> beforeFrame;               // e.g. the autoplay bot, after the script
    std::function<void(World&)> draw;                      // draws the frame into the renderer
    std::function<bool(const std::string& file)> capture;  // writes what draw drew (before present)
    std::function<void()> present;
    std::function<void(bool paused)> pausedChanged;  // after the world's sound paused or resumed
    std::function<void()> toggleFullscreen;
    std::function<void()> resized;                // the window's size changed
    std::function<void(World&)> redraw;           // draw and show the frame as it is (paused)
    std::function<void(const SDL_Event&)> other;  // controllers and the like
};

class FrameLoop {
public:
    FrameLoop(World& world, const RunOptions& options, ScriptPlayer* script, LoopHooks hooks);

    InputMapper& mapper() { return mapper_; }
    FramePacer& pacer() { return pacer_; }

    void handle(const SDL_Event& e);
    // One frame at real time `now` (seconds), unless paused. False once the run is over (quit
    // asked, a limit reached, the script done).
    bool step(double now);

    bool paused() const { return lifecycle_.paused(); }
    bool quitRequested() const { return quit_; }
    long long framesRun() const { return frames_; }
    bool screenshotTaken() const { return shotTaken_; }

    // A picture of the next drawn frame (the script's screenshot action).
    void requestCapture(std::string file) { pendingCapture_ = std::move(file); }

private:
    bool limitReached() const;

    World& world_;
    const RunOptions& options_;
    ScriptPlayer* script_;
    LoopHooks hooks_;
    InputMapper mapper_;
    Lifecycle lifecycle_;
    FramePacer pacer_;
    long long frames_ = 0;
    bool quit_ = false;
    bool shotTaken_ = false;
    std::string pendingCapture_;
};

}  // namespace engine::sdl
