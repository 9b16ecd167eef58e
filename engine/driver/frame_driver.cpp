/*
 * Runs the program one frame at a time in a fixed order: script input, the before-frame hook, the
 * world's step, drawing, pictures, present, and the end of the frame. Input is fed before the step
 * so that it belongs to the same frame, and pictures are taken between draw and present. The
 * fingerprint can skip drawing and presenting, but the world steps either way. The limits are
 * tested before and after a frame, and finish() reports once the loop has ended.
 */
#include "engine/driver/frame_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// After a stall of 5 s with maxFrame 0.1 the result is 0.1, and last_ still moves to now, so the
// other 4.9 s are dropped rather than caught up later. A clock that steps back gives 0.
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

// fixedStep_ reads the member options_, which is declared before it and so already set; the
// parameter has been moved from by then.
FrameDriver::FrameDriver(World& world, RunOptions options, std::vector<ScriptAction> script)
    : world_(world), options_(std::move(options)), fixedStep_(options_.headless || options_.fixedDtGiven) {
    if (!script.empty() || !options_.script.empty()) {
        script_ = std::make_unique<ScriptPlayer>(std::move(script));
        // The hook only queues the file name, since the script plays before the draw; frame()
        // takes the picture later in the same call.
        script_->setScreenshotHook([this](const std::string& file) {
            if (!hooks_.capture) return false;
            requestCapture(file);
            return true;
        });
    }
    if (!options_.frameTimes.empty()) frameTimes_.reserve(8192);  // two minutes at 60 Hz
}

bool FrameDriver::limitReached() const {
    if (options_.frames >= 0 && frames_ >= options_.frames) return true;
    // The margin lets a time that rounding leaves just under the limit count as having reached it.
    if (options_.seconds >= 0.0 && world_.time().time + 1e-9 >= options_.seconds) return true;
    return false;
}

bool FrameDriver::over() const { return quit_ || limitReached(); }

bool FrameDriver::frame(double now) {
    if (over()) return false;
    const bool timed = !options_.frameTimes.empty();
    const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    if (timed && frameTimes_.empty()) firstStart_ = start;
    if (script_) {
        script_->beforeFrame(world_);
        if (script_->quitRequested()) {
            quit_ = true;
            return false;
        }
    }
    if (hooks_.beforeFrame) hooks_.beforeFrame(world_);
    world_.frame(fixedStep_ ? options_.fixedDt : pacer_.next(now, world_.time().maxDeltaTime));
    const bool shotDue =
        !options_.screenshot.empty() && !shotTaken_ && world_.time().time + 1e-9 >= options_.screenshotAt;
    // A picture to take needs the frame drawn, whatever the screen shows.
    bool fresh = true;
    if (hooks_.fingerprint) {
        const uint64_t f = hooks_.fingerprint(world_);
        fresh = !shownValid_ || f != shown_ || shotDue || !pendingCaptures_.empty();
        shown_ = f;
        shownValid_ = true;
    }
    if (fresh && hooks_.draw) hooks_.draw(world_);
    if (shotDue) {
        // Marked even without a capture hook, so that endAfterScreenshot_ can still end the run.
        shotTaken_ = true;
        if (hooks_.capture) hooks_.capture(world_, options_.screenshot);
    }
    for (const std::string& file : pendingCaptures_) hooks_.capture(world_, file);
    pendingCaptures_.clear();
    if (fresh && hooks_.present) hooks_.present();
    lastPresented_ = fresh;
    if (fresh) ++presented_;
    if (timed) {
        using Ms = std::chrono::duration<double, std::milli>;
        frameTimes_.push_back(
            {Ms(start - firstStart_).count(), Ms(std::chrono::steady_clock::now() - start).count(), fresh});
    }
    world_.endFrame();
    ++frames_;
    if (endAfterScreenshot_ && shotTaken_) quit_ = true;
    // A script without a limit ends the run when it is done.
    if (script_ && script_->finished() && options_.frames < 0 && options_.seconds < 0.0) quit_ = true;
    // A limit reached by this frame is told now, so the caller's loop ends without one more call.
    return !over();
}

int FrameDriver::finish() const {
    if (!options_.screenshot.empty() && !shotTaken_ && hooks_.capture)
        Log::error("The run ended before the time of the screenshot; " + options_.screenshot + " was not written.");
    if (!options_.frameTimes.empty()) writeFrameTimes();
    return 0;
}

void FrameDriver::writeFrameTimes() const {
    std::string text = "# start_ms work_ms presented\n";
    text.reserve(text.size() + frameTimes_.size() * 26);
    char line[64];
    for (const FrameTime& t : frameTimes_) {
        const int n = std::snprintf(line, sizeof line, "%.3f %.3f %d\n", t.startMs, t.workMs, t.presented ? 1 : 0);
        // snprintf returns the length it wanted to write, so the count is cut to the 63 characters
        // that fit.
        if (n > 0) text.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
    }
    // Whole or not at all, and never through a link or into a FIFO planted at the name.
    WriteOptions write;
    write.sync = false;
    const WriteResult r = replaceFileDurably(options_.frameTimes, text, write);
    if (r) {
        Log::info("Frame times of " + std::to_string(frameTimes_.size()) + " frames written to " + options_.frameTimes +
                  ".");
    } else {
        Log::error("Cannot write the frame times to " + options_.frameTimes + ": " + r.reason());
    }
}

}  // namespace engine
