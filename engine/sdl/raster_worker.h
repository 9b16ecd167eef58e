#pragma once
// Makes sprite pictures (SVG rasterised at a size, or a PNG read) away from the frame thread.
//
// Jobs are taken by worker threads in the order they were given; finished pictures wait until
// the frame thread takes them (take) and uploads them. A picture needed at once (nothing older to
// draw) is waited for: a job no thread has started yet is done on the waiting thread itself. With
// no threads (a browser build, or a test that wants every picture on the frame it is asked for)
// the jobs wait until work() or wait() does them.
//
// Pictures come out as ARGB8888 surfaces, with the edge pixels repeated `pad` pixels outwards
// when asked (a picture packed among others then filters at its edges as if it were alone).
// Stopping (the destructor) drops the jobs not started and waits for the ones running.
#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::sdl {

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// A picture (in ARGB8888) with its edge pixels repeated `pad` pixels outwards, so linear filtering
// at its edge on a shared page takes in what it would from a texture of its own (clamped), never a
// neighbour. Null when SDL cannot make the surface.
SurfacePtr padded(SDL_Surface* s, int pad);

// One axis of a picture made at the exact size it is drawn: knots from a pixel of the picture to a
// point of the art (0..1), the art stretched linearly between them (a 9-slice picture: its borders
// one for one, the middle stretched). Two knots, {0, size} from {0, 1}: the whole art stretched.
struct Knots {
    int n = 0;
    int at[4] = {};   // picture pixels, rising; at[0] == 0, at[n - 1] == the picture's side
    float t[4] = {};  // art, rising; t[0] == 0, t[n - 1] == 1
};

struct RasterJob {
    std::string path;
    glm::ivec2 size{0};  // SVG: the picture's size; ignored for other files
    int pad = 0;         // edge pixels repeated around the picture
    // An exact picture (SVG only): the art is rasterised at `art` pixels, its shape not kept, and
    // laid out over `size` as `cols` and `rows` say.
    bool exact = false;
    glm::ivec2 art{0};
    Knots cols, rows;
};

// Where each row of a picture shows (alpha above 0) and a run of it that is opaque white (a mask
// made from the picture lets everything through there), in pixels of the picture without padding.
struct AlphaRow {
    uint16_t shownFrom = 0, shownTo = 0;  // nothing shows outside [shownFrom, shownTo)
    uint16_t solidFrom = 0, solidTo = 0;  // opaque white all through [solidFrom, solidTo)
};
struct AlphaRows {
    int width = 0;
    std::vector<AlphaRow> rows;
};

struct RasterResult {
    uint64_t id = 0;
    SurfacePtr surface;  // null when the picture could not be made (see error)
    bool opaque = false;
    std::shared_ptr<const AlphaRows> alpha;  // with every picture made
    std::string error;
};

class RasterWorker {
public:
    explicit RasterWorker(int threads);
    ~RasterWorker();
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    // The job's id (never 0).
    uint64_t submit(RasterJob job);
    // Runs `chore` on a worker thread (with no threads: at the next work()).
    void post(std::function<void()> chore);
    // A finished job, if any (frame thread).
    bool take(RasterResult& out);
    // That job's picture, made here if no thread has started it. The job must be unfinished or
    // finished and not taken yet; otherwise the result is empty with an error.
    RasterResult wait(uint64_t id);
    // Moves a job no thread has started yet to the front of the queue.
    void hurry(uint64_t id);
    // Does queued jobs on this thread until `seconds` have passed (at least one job when any
    // waits); for builds without threads. False when nothing waits any more.
    bool work(double seconds);
    // Jobs given and not taken yet.
    size_t unfinished() const;
    int threads() const { return int(threads_.size()); }

    // The picture of one job, on the calling thread.
    static RasterResult make(const RasterJob& job);

private:
    struct Queued {
        uint64_t id;
        RasterJob job;
        std::function<void()> chore;
    };
    void loop();
    void finish(RasterResult r);

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // workers: a job or stop
    std::condition_variable finished_;  // waiters: a job finished
    std::deque<Queued> queue_;
    std::vector<RasterResult> done_;
    std::vector<uint64_t> running_;
    uint64_t next_ = 1;
    size_t unfinished_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine::sdl
