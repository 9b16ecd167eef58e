#pragma once
// One frame of the program, the same for every back end: the script, the autoplay hook, the
// frame time (fixed, or measured by the back end), drawing, pictures, and the frame and time
// limits. A back end keeps one on the heap and calls frame() whenever it can draw: the headless
// and desktop loops in a while loop, a browser from its animation-frame callback.
//
//   FrameDriver driver(world, options, std::move(script.actions));
//   driver.hooks().draw = ...;  driver.hooks().capture = ...;   // the back end's
//   while (driver.frame(now())) {}
//   return driver.finish();
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/driver/options.h"
#include "engine/driver/script.h"

namespace engine {

class World;

// Measures frame times. The first frame and the first after a pause get one nominal frame, so
// neither the start nor a pause jumps the game; a stall gets at most `maxFrame`.
class FramePacer {
public:
    explicit FramePacer(float nominal = 1.0f / 60.0f) : nominal_(nominal) {}
    float next(double now, float maxFrame);
    void restart() { started_ = false; }
    void setNominal(float n) { nominal_ = n; }

private:
    float nominal_;
    double last_ = 0.0;
    bool started_ = false;
};

struct FrameHooks {
    std::function<void(World&)> beforeFrame;  // after the script: the autoplay bot
    // What the frame would show, as a number (see fingerprint() in draw_list.h). A frame that would
    // show the picture already on the screen is neither drawn nor presented, unless a picture of it
    // is asked for. Empty: every frame is drawn.
    std::function<uint64_t(World&)> fingerprint;
    std::function<void(World&)> draw;  // draws the frame (a window; empty headless)
    // Writes a picture of the frame just drawn; empty: the back end takes none.
    std::function<bool(World&, const std::string& file)> capture;
    std::function<void()> present;  // shows what was drawn
};

class FrameDriver {
public:
    // A fixed step (options.fixedDt) when the run is headless or one was given; otherwise the
    // frame time is measured from the `now` passed to frame().
    FrameDriver(World& world, RunOptions options, std::vector<ScriptAction> script = {});
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    FrameHooks& hooks() { return hooks_; }
    FramePacer& pacer() { return pacer_; }
    World& world() { return world_; }
    const RunOptions& options() const { return options_; }
    // The script being played (null without one): its locator is set by the program.
    ScriptPlayer* script() { return script_.get(); }

    // Runs exactly one frame at real time `now` (seconds; unused with a fixed step). False once the
    // run is over: a quit asked, a limit reached, the script done, and then no frame is run.
    bool frame(double now = 0.0);
    // Ends the run after the current frame (the window closed).
    void quit() { quit_ = true; }
    bool quitAsked() const { return quit_; }
    bool over() const;

    // A headless run with a picture asked for and nothing else to stop it ends once it is taken.
    void setEndAfterScreenshot(bool on) { endAfterScreenshot_ = on; }
    // A picture of the next drawn frame (the script's screenshot action).
    void requestCapture(std::string file) { pendingCaptures_.push_back(std::move(file)); }

    long long framesRun() const { return frames_; }
    long long framesPresented() const { return presented_; }
    // Whether the last frame run was drawn and presented (false: the screen already showed it).
    bool lastPresented() const { return lastPresented_; }
    // The picture on the screen may be gone or stale (uncovered, resized, focus changed, drawn by
    // someone else): the next frame is drawn and presented whatever it shows.
    void screenLost() { shownValid_ = false; }
    bool fixedStep() const { return fixedStep_; }
    // Says what the run left undone (a picture not taken) and writes the frame times asked for;
    // the exit status.
    int finish() const;

private:
    // With --frame-times: when a frame began (from the first frame's start), how long it took up
    // to its present, by the steady clock, and whether it was presented; kept in memory so the run
    // writes nothing meanwhile.
    struct FrameTime {
        double startMs, workMs;
        bool presented;
    };

    bool limitReached() const;
    void writeFrameTimes() const;

    World& world_;
    RunOptions options_;
    std::unique_ptr<ScriptPlayer> script_;
    FrameHooks hooks_;
    FramePacer pacer_;
    bool fixedStep_;
    bool endAfterScreenshot_ = false;
    long long frames_ = 0;
    long long presented_ = 0;
    bool lastPresented_ = false;
    uint64_t shown_ = 0;  // fingerprint of the picture on the screen
    bool shownValid_ = false;
    bool quit_ = false;
    bool shotTaken_ = false;
    std::vector<std::string> pendingCaptures_;
    std::vector<FrameTime> frameTimes_;
    std::chrono::steady_clock::time_point firstStart_;
};

}  // namespace engine
