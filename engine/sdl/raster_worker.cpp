#include "engine/sdl/raster_worker.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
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

// The picture with its edge pixels repeated `pad` pixels outwards.
SurfacePtr padded(SDL_Surface* s, int pad) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, s->w + 2 * pad, s->h + 2 * pad, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (int y = 0; y < out->h; ++y) {
        const int sy = std::clamp(y - pad, 0, s->h - 1);
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + sy * s->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        std::fill(dst, dst + pad, src[0]);
        std::memcpy(dst + pad, src, size_t(s->w) * 4);
        std::fill(dst + pad + s->w, dst + out->w, src[s->w - 1]);
    }
    return out;
}

}  // namespace

RasterWorker::RasterWorker(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

RasterWorker::~RasterWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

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

void RasterWorker::post(std::function<void()> chore) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({0, {}, std::move(chore)});
    }
    wake_.notify_one();
}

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
        Queued q = std::move(queue_.front());
        queue_.pop_front();
        if (q.chore) {
            lock.unlock();
            q.chore();
            lock.lock();
            continue;
        }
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

bool RasterWorker::take(RasterResult& out) {
    std::lock_guard lock(mutex_);
    if (done_.empty()) return false;
    out = std::move(done_.front());
    done_.erase(done_.begin());
    --unfinished_;
    return true;
}

RasterResult RasterWorker::wait(uint64_t id) {
    std::unique_lock lock(mutex_);
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (queued != queue_.end()) {
        // Not started: done here rather than after the jobs ahead of it.
        const RasterJob job = std::move(queued->job);
        queue_.erase(queued);
        --unfinished_;
        lock.unlock();
        RasterResult r = make(job);
        r.id = id;
        return r;
    }
    auto found = [&] { return std::find_if(done_.begin(), done_.end(), [id](const auto& r) { return r.id == id; }); };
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

void RasterWorker::hurry(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (it == queue_.begin() || it == queue_.end()) return;
    Queued q = std::move(*it);
    queue_.erase(it);
    queue_.push_front(std::move(q));
}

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

RasterResult RasterWorker::make(const RasterJob& job) {
    RasterResult r;
    if (job.path.empty()) {
        r.error = "it has no file";
        return r;
    }
    SurfacePtr picture;
    if (isSvg(job.path)) {
        SDL_RWops* rw = SDL_RWFromFile(job.path.c_str(), "rb");
        if (!rw) {
            r.error = SDL_GetError();
            return r;
        }
        picture.reset(IMG_LoadSizedSVG_RW(rw, std::max(1, job.size.x), std::max(1, job.size.y)));
        SDL_RWclose(rw);
    } else {
        picture.reset(IMG_Load(job.path.c_str()));
    }
    if (!picture) {
        r.error = IMG_GetError();
        return r;
    }
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
        picture.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!picture) {
            r.error = SDL_GetError();
            return r;
        }
    }
    // One pass over the alpha: nothing shows (SDL_image reads a broken SVG that still has a size
    // as an empty picture), or everything covers.
    bool blank = true;
    r.opaque = true;
    for (int y = 0; y < picture->h && (blank || r.opaque); ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) {
            const Uint32 a = row[x] >> 24;
            blank = blank && a == 0;
            r.opaque = r.opaque && a == 255;
        }
    }
    if (blank) {
        r.opaque = false;
        r.error = "the picture is empty (a broken file?)";
        return r;
    }
    if (job.pad > 0) {
        picture = padded(picture.get(), job.pad);
        if (!picture) {
            r.error = SDL_GetError();
            return r;
        }
    }
    r.surface = std::move(picture);
    return r;
}

}  // namespace engine::sdl
