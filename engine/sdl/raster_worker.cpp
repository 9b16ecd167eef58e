/*
 * Turns picture files into ARGB surfaces, on worker threads or on the thread that asks. Jobs and
 * plain chores share one queue; loop(), work() and wait() take from it and run make() with the
 * mutex released, so decoding never holds up another caller. Results made by loop() and work()
 * pass through finish() into done_, where take() or wait() picks them up, while wait() returns at
 * once a job it ran itself. The mutex guards the queue, the ids being run, the finished results
 * and the count. An SVG job marked exact is first rewritten to stretch freely and then laid out
 * piece by piece along its knots.
 */
#include "engine/sdl/raster_worker.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine::sdl {
namespace {

bool isSvg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// The SVG text with its root drawn to w x h, whatever shape its view box has; empty when the
// root cannot be found.
std::string stretched(const std::string& svg, int w, int h) {
    // Looks for the first "<svg" followed by a blank, '>' or '/', so a longer tag name that merely
    // starts that way is passed over. A comment that never closes ends the search with nothing
    // found.
    size_t at = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        if (svg.compare(at, 4, "<!--") == 0) {  // a comment may hold anything
            at = svg.find("-->", at + 4);
            if (at == std::string::npos) break;
            continue;
        }
        const char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
        if (svg.compare(at, 4, "<svg") == 0 &&
            (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/'))
            break;
        ++at;
    }
    const size_t end = at == std::string::npos ? at : svg.find('>', at);
    if (end == std::string::npos) return {};
    // Only the text between "<svg" and its '>' is edited; the two substr calls at the end put the
    // untouched parts back around it.
    std::string root = svg.substr(at + 4, end - at - 4);
    // The value of an attribute of the root (after a blank, so "stroke-width" is not "width").
    auto find = [&](const char* name, size_t& from, size_t& to) {
        const std::string key = std::string(name) + "=";
        for (size_t k = root.find(key); k != std::string::npos; k = root.find(key, k + 1)) {
            if (k == 0 || !std::isspace(static_cast<unsigned char>(root[k - 1]))) continue;
            const size_t q = k + key.size();
            if (q >= root.size() || (root[q] != '"' && root[q] != '\'')) continue;
            const size_t close = root.find(root[q], q + 1);
            if (close == std::string::npos) return std::string();
            from = k;
            to = close + 1;
            return root.substr(q + 1, close - q - 1);
        }
        return std::string();
    };
    // The offsets from find() point into root as it is now, so each attribute is erased before the
    // next search moves them. An attribute that is absent leaves from and to unchanged, hence the
    // test for an empty value before each erase.
    size_t from = 0, to = 0;
    std::string width = find("width", from, to), height;
    if (!width.empty()) root.erase(from, to - from);
    height = find("height", from, to);
    if (!height.empty()) root.erase(from, to - from);
    if (!find("preserveAspectRatio", from, to).empty()) root.erase(from, to - from);
    if (find("viewBox", from, to).empty()) {
        // Without a view box the art keeps its size: one from the size it says it has.
        const double w0 = std::atof(width.c_str()), h0 = std::atof(height.c_str());
        // atof reads the leading number and ignores a unit: width "64px" and height "32" give the
        // view box 0 0 64 32. A size that is missing, zero or not a number leaves nothing to scale
        // by, so the text is given up.
        if (!(w0 > 0.0) || !(h0 > 0.0)) return {};
        root += " viewBox=\"0 0 " + std::to_string(w0) + " " + std::to_string(h0) + "\"";
    }
    // Without preserveAspectRatio="none" the art would keep its proportions inside w x h instead
    // of filling both sides.
    root += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    return svg.substr(0, at + 4) + root + svg.substr(end);
}

// For each pixel of one axis of the picture: the art pixel at or before its centre and the weight
// of the one after it.
void spans(const Knots& k, int artSide, std::vector<int>& first, std::vector<float>& weight) {
    // The last knot is the side of the picture in pixels, while t gives the matching places in the
    // art as fractions of its side. Knots at 0, 10, 90, 100 with t 0, 0.25, 0.75, 1 over 40 art
    // pixels put pixel 10 at 40 * 0.253125 - 0.5 = 9.625: art pixel 9, with weight 0.625 for pixel
    // 10.
    const int side = k.at[k.n - 1];
    first.resize(size_t(side));
    weight.resize(size_t(side));
    // Pixels go up, so seg only moves forward. Knots must not decrease; a segment of no width is
    // stepped over before its width is divided by.
    for (int i = 0, seg = 0; i < side; ++i) {
        while (seg + 2 < k.n && i >= k.at[seg + 1]) ++seg;
        const float f = (float(i) + 0.5f - float(k.at[seg])) / float(k.at[seg + 1] - k.at[seg]);
        const float x = (k.t[seg] + f * (k.t[seg + 1] - k.t[seg])) * float(artSide) - 0.5f;
        // Half a pixel is taken off above because art pixels are sampled at their centres; near
        // the borders that can fall outside the art, and the clamp then repeats the edge pixel.
        const float c = std::clamp(x, 0.0f, float(artSide - 1));
        const int x0 = std::min(int(c), artSide - 1);
        first[size_t(i)] = x0;
        weight[size_t(i)] = x0 + 1 < artSide ? c - float(x0) : 0.0f;
    }
}

// The art laid out over the picture by the knots, sampled as a linear filter samples it.
SurfacePtr layOut(SDL_Surface* art, glm::ivec2 size, const Knots& cols, const Knots& rows) {
    // size must equal the last knots of cols and rows, since the loops index the span tables by
    // it. The art must be ARGB8888 already, as its pixels are read as whole Uint32 values.
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    std::vector<int> cx, cy;
    std::vector<float> wx, wy;
    spans(cols, art->w, cx, wx);
    spans(rows, art->h, cy, wy);
    auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(art->pixels)[size_t(y) * size_t(art->pitch / 4) + size_t(x)];
    };
    for (int y = 0; y < size.y; ++y) {
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        // On the last row or column the second sample falls back to the first, so no read goes
        // past the art.
        const int y0 = cy[size_t(y)], y1 = std::min(y0 + 1, art->h - 1);
        const float fy = wy[size_t(y)];
        for (int x = 0; x < size.x; ++x) {
            const int x0 = cx[size_t(x)], x1 = std::min(x0 + 1, art->w - 1);
            const float fx = wx[size_t(x)];
            const Uint32 p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
            Uint32 c = 0;
            // Each of the four 8-bit channels, alpha included, is mixed on its own: first along x
            // on both rows, then between the rows.
            for (int shift = 0; shift < 32; shift += 8) {
                auto ch = [&](int i) { return float((p[i] >> shift) & 0xFF); };
                const float top = ch(0) + (ch(1) - ch(0)) * fx, bottom = ch(2) + (ch(3) - ch(2)) * fx;
                c |= Uint32(std::lround(top + (bottom - top) * fy)) << shift;
            }
            dst[x] = c;
        }
    }
    return out;
}

// An exact picture: the SVG stretched to the art's size, laid out over the picture's.
SDL_Surface* exactPicture(const RasterJob& job, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(job.path.c_str(), "rb");
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    // A size that cannot be told comes back negative and is taken as 0; the text is then empty and
    // ends in the missing root error below. The resize after reading keeps only the bytes that
    // arrived.
    std::string text(size_t(std::max<Sint64>(0, SDL_RWsize(rw))), '\0');
    const size_t read = SDL_RWread(rw, text.data(), 1, text.size());
    SDL_RWclose(rw);
    text.resize(read);
    const glm::ivec2 art = glm::max(job.art, glm::ivec2(1));
    const std::string svg = stretched(text, art.x, art.y);
    if (svg.empty()) {
        error = "no root element to stretch";
        return nullptr;
    }
    // The stream reads straight from svg without a copy, so svg has to outlive the decoding.
    SDL_RWops* mem = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    if (!mem) {
        error = SDL_GetError();
        return nullptr;
    }
    SurfacePtr picture(IMG_LoadSizedSVG_RW(mem, art.x, art.y));
    SDL_RWclose(mem);
    if (!picture) {
        error = IMG_GetError();
        return nullptr;
    }
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888)
        picture.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!picture) {
        error = SDL_GetError();
        return nullptr;
    }
    // Two knots are a single segment, so when both axes have just one and the size already fits,
    // the picture is returned as it is. With fewer than two knots on an axis there is nothing to
    // lay out by, and it keeps the art's size whatever job.size says.
    const bool whole = job.cols.n == 2 && job.rows.n == 2 && picture->w == job.size.x && picture->h == job.size.y;
    if (whole || job.cols.n < 2 || job.rows.n < 2) return picture.release();
    return layOut(picture.get(), job.size, job.cols, job.rows).release();
}

}  // namespace

// Adds a border of pad pixels that repeats the nearest edge pixel, so filtering at the edge meets
// the same colour. The picture needs at least one pixel each way; null means that a conversion or
// an allocation failed.
SurfacePtr padded(SDL_Surface* s, int pad) {
    SurfacePtr argb;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) return nullptr;
        // argb owns the converted copy and keeps it alive while s points at it.
        s = argb.get();
    }
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, s->w + 2 * pad, s->h + 2 * pad, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (int y = 0; y < out->h; ++y) {
        // With pad 2 and 10 rows, output rows 0 to 2 read row 0 and rows 11 to 13 read row 9.
        const int sy = std::clamp(y - pad, 0, s->h - 1);
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + sy * s->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        std::fill(dst, dst + pad, src[0]);
        std::memcpy(dst + pad, src, size_t(s->w) * 4);
        std::fill(dst + pad + s->w, dst + out->w, src[s->w - 1]);
    }
    return out;
}

// With no threads nothing runs by itself: jobs then get done only inside work() or wait().
RasterWorker::RasterWorker(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

// Queued jobs and chores are dropped unrun, but those already started are finished before join
// returns. The lock must be released before joining, because the threads need it to see stop_.
RasterWorker::~RasterWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// The count goes up here and down only when the result is handed over, so a finished picture
// nobody has taken still counts.
uint64_t RasterWorker::submit(RasterJob job) {
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = next_++;
        queue_.push_back({id, std::move(job), {}});
        ++unfinished_;
    }
    wake_.notify_one();
    return id;
}

// Chores carry id 0, leave no result and are not in the count of unfinished jobs.
void RasterWorker::post(std::function<void()> chore) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({0, {}, std::move(chore)});
    }
    wake_.notify_one();
}

// The id must be in running_. It leaves there and its result enters done_ under one lock, so
// wait() cannot find it in neither. All waiters are woken, as each may want a different id.
void RasterWorker::finish(RasterResult r) {
    {
        std::lock_guard lock(mutex_);
        running_.erase(std::find(running_.begin(), running_.end(), r.id));
        done_.push_back(std::move(r));
    }
    finished_.notify_all();
}

void RasterWorker::loop() {
#ifdef __linux__
    // Below the frame thread and the renderer's own threads: pictures wait, frames do not.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        // Taken out whole before unlocking, since other calls may reorder or erase the queue
        // meanwhile.
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        if (q.chore) {
            lock.unlock();
            q.chore();
            lock.lock();
            continue;
        }
        // Entered under the same lock that took it off the queue, so wait() sees the job as
        // queued, running or done without a gap.
        running_.push_back(q.id);
        lock.unlock();
        RasterResult r = make(q.job);
        r.id = q.id;
        finish(std::move(r));
        lock.lock();
    }
    lock.unlock();
    // SDL keeps per-thread data (its error text) for threads it did not start: free ours.
    SDL_TLSCleanup();
}

// Results come in the order they were finished, which with several threads need not be the order
// of submission. False means none is ready now, not that none is being made.
bool RasterWorker::take(RasterResult& out) {
    std::lock_guard lock(mutex_);
    if (done_.empty()) return false;
    out = std::move(done_.front());
    done_.erase(done_.begin());
    --unfinished_;
    return true;
}

// Blocks only for a job another thread has started; one still queued is made on the calling
// thread, and an id that is unknown or already taken returns an error result at once.
RasterResult RasterWorker::wait(uint64_t id) {
    std::unique_lock lock(mutex_);
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (queued != queue_.end()) {
        // Not started: done here rather than after the jobs ahead of it.
        const RasterJob job = std::move(queued->job);
        queue_.erase(queued);
        // This result goes straight to the caller and never enters done_, so it leaves the count
        // here.
        --unfinished_;
        lock.unlock();
        RasterResult r = make(job);
        r.id = id;
        return r;
    }
    auto found = [&] { return std::find_if(done_.begin(), done_.end(), [id](const auto& r) { return r.id == id; }); };
    // The second condition ends the wait when the id is not being run, for example because take()
    // got its result first; otherwise the caller would sleep for good. found() searches anew each
    // time, as done_ can change while the lock is released.
    finished_.wait(lock, [&] {
        return found() != done_.end() || std::find(running_.begin(), running_.end(), id) == running_.end();
    });
    auto it = found();
    if (it == done_.end()) {
        RasterResult none;
        none.id = id;
        none.error = "no such picture is being made";
        return none;
    }
    RasterResult r = std::move(*it);
    done_.erase(it);
    --unfinished_;
    return r;
}

// Moves a queued job to the front and leaves the others in order. A job that has started, is
// finished or is already first is left alone.
void RasterWorker::hurry(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (it == queue_.begin() || it == queue_.end()) return;
    Queued q = std::move(*it);
    queue_.erase(it);
    queue_.push_front(std::move(q));
}

// Runs queued work on the calling thread. At least one item is done even with 0 seconds, and the
// clock is read only between items, so a slow one can overrun. False means the queue is empty,
// though other threads may still be busy.
bool RasterWorker::work(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) return false;
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        if (!q.chore) running_.push_back(q.id);
        lock.unlock();
        if (q.chore) {
            q.chore();
            // In a do-while this jumps to the time check, so chores use up the allowance too.
            continue;
        }
        RasterResult r = make(q.job);
        r.id = q.id;
        finish(std::move(r));
    } while (std::chrono::steady_clock::now() < until);
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

size_t RasterWorker::unfinished() const {
    std::lock_guard lock(mutex_);
    return unfinished_;
}

// Failures are reported in the result's error text, with no surface. An exact job for a file that
// is not an SVG is decoded at its own size like any other.
RasterResult RasterWorker::make(const RasterJob& job) {
    RasterResult r;
    if (job.path.empty()) {
        r.error = "it has no file";
        return r;
    }
    SurfacePtr picture;
    if (job.exact && isSvg(job.path)) {
        picture.reset(exactPicture(job, r.error));
        if (!picture) return r;
    } else if (isSvg(job.path)) {
        SDL_RWops* rw = SDL_RWFromFile(job.path.c_str(), "rb");
        if (!rw) {
            r.error = SDL_GetError();
            return r;
        }
        // A zero side would be left to the loader to work out, so each is at least 1.
        picture.reset(IMG_LoadSizedSVG_RW(rw, std::max(1, job.size.x), std::max(1, job.size.y)));
        SDL_RWclose(rw);
    } else {
        picture.reset(IMG_Load(job.path.c_str()));
    }
    if (!picture) {
        r.error = IMG_GetError();
        return r;
    }
    // The scan below needs this format: it reads whole Uint32 pixels with alpha in the top byte.
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
        picture.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!picture) {
            r.error = SDL_GetError();
            return r;
        }
    }
    // One pass over the alpha: nothing shows (SDL_image reads a broken SVG that still has a size
    // as an empty picture), or everything covers; and where each row shows and is solid.
    auto alpha = std::make_shared<AlphaRows>();
    alpha->width = picture->w;
    alpha->rows.resize(size_t(picture->h));
    bool blank = true;
    r.opaque = true;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        const int w = picture->w;
        int from = 0;
        while (from < w && row[from] >> 24 == 0) ++from;
        if (from == w) {
            r.opaque = false;
            continue;
        }
        blank = false;
        // Needs no lower bound, because the pixel at from is known to show.
        int to = w;
        while (row[to - 1] >> 24 == 0) --to;
        // Solid here means opaque white, not just opaque, and only the first such run in the row
        // is kept. A row of clear, half, white, white, half, clear gives 1, 5, 2, 4; with no white
        // pixel both solid ends equal to.
        int solid = from;
        while (solid < to && row[solid] != 0xFFFFFFFFu) ++solid;
        int solidTo = solid;
        while (solidTo < to && row[solidTo] == 0xFFFFFFFFu) ++solidTo;
        alpha->rows[size_t(y)] = {Uint16(from), Uint16(to), Uint16(solid), Uint16(solidTo)};
        for (int x = 0; x < w && r.opaque; ++x) r.opaque = row[x] >> 24 == 255;
    }
    if (blank) {
        r.opaque = false;
        r.error = "the picture is empty (a broken file?)";
        return r;
    }
    // Padding comes after the scan, so the alpha rows count from the picture's own corner, not
    // from the border's.
    if (job.pad > 0) {
        picture = padded(picture.get(), job.pad);
        if (!picture) {
            r.error = SDL_GetError();
            return r;
        }
    }
    r.surface = std::move(picture);
    r.alpha = std::move(alpha);
    return r;
}

}  // namespace engine::sdl
