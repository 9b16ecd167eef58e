/*
 * Turns sprite files into textures and hands them out by sprite and scale, or made for one exact
 * drawn size. A request submits a job to the worker and records its id both in the entry and in
 * jobs_; the result is matched by that id, so dropping the id is how an outdated request is
 * cancelled. Once startWorkers has been called, pump has to run regularly: it installs finished
 * pictures, small ones whole on atlas pages and big ones in strips over several calls. Exact
 * pictures live in their own map under a pixel budget, aged by a draw counter that beginDraw
 * advances.
 */
#include "engine/sdl/textures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/sdl/raster_worker.h"

namespace engine::sdl {
namespace {
bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    // Only the name is lowered, so the suffix must be given in lower case: "A.SVG" ends with
    // ".svg".
    return std::equal(s.end() - long(n), s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

// "0123456789abcdef.bmp": the name the old picture cache gave its files.
bool oldCacheName(const std::string& name) {
    // 16 hexadecimal digits and the 4 characters of ".bmp" make 20.
    if (name.size() != 20 || !endsWith(name, ".bmp")) return false;
    return std::all_of(name.begin(), name.begin() + 16,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer), worker_(std::make_unique<RasterWorker>(0)) {
    // SDL's software renderer copies a picture in its window's own format row by row, and converts
    // any other pixel by pixel. XRGB holds ARGB's bytes as they are, its alpha left unread.
    SDL_RendererInfo info;
    // A renderer without a window, such as one drawing into a surface, leaves opaqueFormat_ as
    // declared.
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    if (window && SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "software" &&
        SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
        opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
}

// Uploads part of a picture without copying it first: the pointer starts at the area's first pixel
// and the pitch steps over the rest of each row. With a pitch of 400 and an area at (2, 2) it
// starts 2 * 400 + 2 * 4 = 808 bytes in. Other formats are refused because 4 bytes a pixel are
// assumed, as is an area left empty by its padding.
SDL_Texture* TextureCache::ownTexture(SDL_Surface* picture, const SDL_Rect& area, bool opaque) {
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888 || area.w < 1 || area.h < 1) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, opaque ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888),
                                       SDL_TEXTUREACCESS_STATIC, area.w, area.h);
    if (!t) return nullptr;
    const auto* rows = static_cast<const Uint8*>(picture->pixels) + area.y * picture->pitch + area.x * 4;
    if (SDL_UpdateTexture(t, nullptr, rows, picture->pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

TextureCache::~TextureCache() {
    worker_.reset();  // stops the threads first: none is left working for a cache that is gone
    clear();
}

// Pictures on a page borrow its texture, so only entries with page below 0 destroy theirs; the
// pages' and the unfinished uploads' textures follow.
void TextureCache::clear() {
    for (auto& [name, e] : entries_)
        if (e.page < 0 && e.drawn.texture) SDL_DestroyTexture(e.drawn.texture);
    for (auto& [key, x] : exact_)
        if (x.page < 0 && x.drawn.texture) SDL_DestroyTexture(x.drawn.texture);
    exact_.clear();
    exactPixels_ = 0;
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    for (Upload& u : uploads_) SDL_DestroyTexture(u.texture);
    uploads_.clear();
    // Holds pointers into entries_, so it must be emptied along with it.
    known_.clear();
    entries_.clear();
    pages_.clear();
    jobs_.clear();  // pictures still being made are dropped when they come
}

// The old worker goes away with its unfinished jobs, so every entry's job id is zeroed too;
// otherwise get() would go on waiting for a result that cannot come.
void TextureCache::startWorkers(int threads) {
    worker_ = std::make_unique<RasterWorker>(std::max(0, threads));
    jobs_.clear();
    for (auto& [name, e] : entries_) e.job = 0;
    for (auto& [key, x] : exact_) x.job = 0;
    async_ = true;
}

float TextureCache::rasterScale(float scale, glm::vec2 pixelSize) {
    // Rounds up to quarters, so slowly growing draws share a few sizes; the 0.05 forgives a slight
    // excess. 1.1 gives ceil(4.35) / 4 = 1.25, while 1.01 gives ceil(3.99) / 4 = 1.0.
    float s = std::ceil(std::max(scale, 0.25f) * 4.0f - 0.05f) / 4.0f;
    s = std::clamp(s, 0.05f, 4.0f);
    const float largest = std::max(pixelSize.x, pixelSize.y);
    if (largest > 0.0f) s = std::min(s, float(kMaxRasterSide) / largest);  // the cap comes last
    return s;
}

glm::ivec2 TextureCache::rasterSize(glm::vec2 pixelSize, float scale) {
    // Whatever the file says: a side of at most kMaxRasterSide, the shape kept.
    double w = std::max(0.0, double(pixelSize.x) * scale), h = std::max(0.0, double(pixelSize.y) * scale);
    // An infinite side gives a 1x1 picture. A NaN has already become 0 above, because std::max
    // keeps its first argument when the comparison fails.
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 1.0;
    const double largest = std::max(w, h);
    if (largest > kMaxRasterSide) {
        w *= kMaxRasterSide / largest;
        h *= kMaxRasterSide / largest;
    }
    // At least 1 a side, so a very thin sprite still has a picture.
    return {std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h)))};
}

// Submits a job for the sprite at this scale and makes it the entry's only one. The entry keeps
// its present picture until install() or upload() replaces it.
void TextureCache::request(Entry& e, const SpriteInfo& sprite, float scale) {
    RasterJob job;
    job.path = sprite.path;
    if (endsWith(sprite.path, ".svg")) {
        job.size = rasterSize(sprite.pixelSize, scale);
        if (std::max(sprite.pixelSize.x, sprite.pixelSize.y) > float(kMaxRasterSide) && e.scale == 0.0f)
            Log::info("The sprite " + sprite.name + " says it is " + std::to_string(int(sprite.pixelSize.x)) + "x" +
                      std::to_string(int(sprite.pixelSize.y)) + " pixels; drawn from a " + std::to_string(job.size.x) +
                      "x" + std::to_string(job.size.y) + " picture.");
    } else {
        job.size = glm::ivec2(sprite.pixelSize);  // only to choose where it goes
        // SDL_image starts its PNG reader on first use, which is not safe on several threads at once.
        if (!pngReady_) pngReady_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    }
    // The padding also decides the route: above 0 the picture is meant for an atlas page, 0 means
    // a texture of its own and, from pump(), an upload in strips.
    job.pad = std::max(job.size.x, job.size.y) <= kAtlasMaxSide ? kAtlasPad : 0;
    if (e.job) jobs_.erase(e.job);  // a smaller picture on its way is dropped when it comes
    e.job = worker_->submit(job);
    e.jobScale = scale;
    e.jobPad = job.pad;
    jobs_[e.job] = {sprite.name, sprite.path};
}

// Gives back the texture or the page slot. The alpha data and the scale are left alone, so callers
// set them for the new picture afterwards.
void TextureCache::release(Entry& e) {
    if (!e.drawn.texture) return;
    if (e.page < 0) {
        SDL_DestroyTexture(e.drawn.texture);
    } else {
        pages_[size_t(e.page)].packer.release(e.slot);
    }
    e.drawn = {};
    e.pixels.reset();
    e.page = -1;
}

bool TextureCache::place(Entry& e, SDL_Surface* picture, int pad, bool opaque) {
    // An opaque picture that can be in the window's own format (the software renderer, where pages
    // share no calls) gets a texture of its own in it: SDL copies it row by row, not pixel by pixel.
    const bool ownFormat = opaque && opaqueFormat_ != Uint32(SDL_PIXELFORMAT_ARGB8888);
    if (pad > 0 && !ownFormat) {
        // Runs one step past the last page, where a new page is added and tried at once. A padded
        // picture must therefore fit an empty page, or each new page would refuse it and yet
        // another be added.
        for (size_t i = 0; i <= pages_.size(); ++i) {
            if (i == pages_.size()) {
                SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                   kAtlasSide, kAtlasSide);
                if (!t) break;  // a texture of its own, then
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                pages_.push_back({t, AtlasPacker(kAtlasSide)});
            }
            Page& p = pages_[i];
            const auto slot = p.packer.allocate(picture->w, picture->h);
            if (!slot) continue;
            const SDL_Rect r{slot->x, slot->y, slot->w, slot->h};
            if (SDL_UpdateTexture(p.texture, &r, picture->pixels, picture->pitch) != 0) {
                p.packer.release(*slot);
                // The upload failed, so the search ends and the picture is tried below in a
                // texture of its own.
                break;
            }
            // The old picture is let go only after the new one is uploaded, so a failure leaves
            // the entry drawable as before.
            release(e);
            const float side = float(kAtlasSide);
            e.page = int(i);
            e.slot = *slot;
            e.drawn.texture = p.texture;
            // The padding is cut from the rectangle: with a pad of 2, a slot at x = 10 and 54 wide
            // is drawn from x = 12, 50 wide.
            e.drawn.uv = {float(slot->x + pad) / side, float(slot->y + pad) / side, float(slot->w - 2 * pad) / side,
                          float(slot->h - 2 * pad) / side};
            e.size = {slot->w - 2 * pad, slot->h - 2 * pad};
            return true;
        }
    }
    // Without its padding.
    SDL_Texture* t = ownTexture(picture, {pad, pad, picture->w - 2 * pad, picture->h - 2 * pad}, opaque);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    release(e);
    e.drawn.texture = t;
    e.drawn.uv = {0.0f, 0.0f, 1.0f, 1.0f};
    e.size = {picture->w - 2 * pad, picture->h - 2 * pad};
    return true;
}

// Hands a finished picture to its entry. With `now` it is placed whole before returning, as
// callers that waited for it need; without it, a picture with no padding is queued for upload in
// strips.
void TextureCache::install(RasterResult r, bool now) {
    const auto job = jobs_.find(r.id);
    if (job == jobs_.end()) return;  // outdated, or the cache was cleared
    // Moved out before the erase, because the sprite's name, path and exact key are used until the
    // end.
    const Job j = std::move(job->second);
    jobs_.erase(job);
    const std::string& name = j.sprite;
    Entry* found = entryOf(name, j.exact);
    if (!found || found->job != r.id) return;
    Entry& e = *found;
    std::string error = r.error;
    if (r.surface && !now && e.jobPad == 0) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, r.opaque ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888),
                                           SDL_TEXTUREACCESS_STATIC, r.surface->w, r.surface->h);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            uploads_.push_back({name, j.exact, r.id, std::move(r.surface), t, r.opaque, std::move(r.alpha)});
            return;  // the job stays the entry's until the upload is done
        }
    }
    e.job = 0;
    if (r.surface && place(e, r.surface.get(), e.jobPad, r.opaque)) {
        // Set after place(), which resets e.drawn through release(). The raw pointer in e.drawn
        // must be taken again whenever e.alpha changes.
        e.drawn.opaque = r.opaque;
        e.alpha = std::move(r.alpha);
        e.drawn.alpha = e.alpha.get();
        if (e.keepPixels && e.page < 0 && e.jobPad == 0) {  // the texture's own pixels, no padding
            e.pixels = std::move(r.surface);
            e.drawn.pixels = e.pixels.get();
        }
        e.scale = e.jobScale;
        ++changes_;
        return;
    }
    if (error.empty()) error = SDL_GetError();
    if (e.drawn.texture) {
        e.scale = e.jobScale;  // keeps the smaller one, and asks no more for this size
        return;
    }
    // Nothing tries a failed entry again; it stays so until clear() or, for an exact one, forget()
    // removes it.
    e.failed = true;
    if (j.exact) {
        Log::info("Cannot make the sprite " + name + " at its drawn size (" + error + "): drawn stretched.");
    } else {
        Log::error("Cannot load the sprite " + name + " from " + j.path + ": " + error);
    }
}

TextureCache::Entry* TextureCache::entryOf(const std::string& sprite, const std::optional<ExactKey>& exact) {
    // A plain entry is made if absent, while an exact one that was forgotten meanwhile gives null
    // and its result is dropped.
    if (!exact) return &entries_[sprite];
    const auto it = exact_.find(*exact);
    return it == exact_.end() ? nullptr : &it->second;
}

// Copies the picture row strip by row strip until the counter reaches `until`, or to the end when
// that is 0. Later calls go on from u.row, and the entry takes the texture only once the last row
// is in.
void TextureCache::upload(Upload& u, Uint64 until) {
    SDL_Surface* p = u.picture.get();
    while (u.row < p->h) {
        // A pitch of 4096 bytes gives 262144 / 4096 = 64 rows; rows longer than a strip still go
        // one at a time.
        const int rows = std::min(p->h - u.row, std::max(1, (256 << 10) / p->pitch));  // 256 KiB a strip
        const SDL_Rect strip{0, u.row, p->w, rows};
        SDL_UpdateTexture(u.texture, &strip, static_cast<const Uint8*>(p->pixels) + u.row * p->pitch, p->pitch);
        u.row += rows;
        // Tested after a strip, not before, so every call makes progress even when the time is
        // already up.
        if (until && SDL_GetPerformanceCounter() >= until) break;
    }
    if (u.row < p->h) return;
    // The entry may have been asked for again at another size, or forgotten, during the strips.
    Entry* found = entryOf(u.sprite, u.exact);
    if (!found || found->job != u.job) {
        SDL_DestroyTexture(u.texture);  // outdated
    } else {
        Entry& e = *found;
        release(e);
        e.job = 0;
        e.drawn = {u.texture, {0.0f, 0.0f, 1.0f, 1.0f}, u.opaque};
        e.alpha = std::move(u.alpha);
        e.drawn.alpha = e.alpha.get();
        e.size = {p->w, p->h};
        if (e.keepPixels) {
            e.pixels = std::move(u.picture);
            e.drawn.pixels = e.pixels.get();
        }
        e.scale = e.jobScale;
        ++changes_;
    }
    // The texture now belongs to the entry or is destroyed. Null marks the upload as done, which
    // callers look for to remove it.
    u.texture = nullptr;
}

void TextureCache::finishUpload(const std::string& sprite) {
    for (Upload& u : uploads_)
        if (u.sprite == sprite) upload(u, 0);
    std::erase_if(uploads_, [](const Upload& u) { return !u.texture; });
}

// Remembers the entry by the sprite's address to save a lookup by name. The name is compared as
// well, in case the address now holds another sprite. This relies on entries_ keeping its elements
// in place as it grows.
TextureCache::Entry& TextureCache::entryFor(const SpriteInfo& sprite) {
    Known& k = known_[&sprite];
    if (!k.entry || *k.name != sprite.name) {
        const auto it = entries_.try_emplace(sprite.name).first;
        k = {&it->first, &it->second};
    }
    return *k.entry;
}

// As entryFor(), but never makes an entry: null when the sprite has not been asked for.
const TextureCache::Entry* TextureCache::findEntry(const SpriteInfo& sprite) const {
    if (const auto k = known_.find(&sprite); k != known_.end() && *k->second.name == sprite.name)
        return k->second.entry;
    const auto it = entries_.find(sprite.name);
    if (it == entries_.end()) return nullptr;
    known_[&sprite] = {&it->first, const_cast<Entry*>(&it->second)};
    return &it->second;
}

// Affects pictures installed from now on, and only those in a texture of their own. One already
// loaded from a file other than .svg is not made again for it.
void TextureCache::keepPixels(const SpriteInfo& sprite) {
    Entry& e = entryFor(sprite);
    if (e.keepPixels) return;
    e.keepPixels = true;
    // A picture of its own made before (in the warm-up) is made again the same on a worker, to keep them.
    if (async_ && e.drawn.texture && e.page < 0 && !e.job && !e.failed && e.scale > 0.0f &&
        endsWith(sprite.path, ".svg"))
        request(e, sprite, e.scale);
}

// Gives the best picture there is and asks for a bigger one when needed. With worker threads a
// sprite without a picture comes back marked pending; with none the call blocks until the picture
// is made.
SpriteTexture TextureCache::get(const SpriteInfo& sprite, float scale) {
    Entry& e = entryFor(sprite);
    if (e.failed) return {};
    const bool svg = endsWith(sprite.path, ".svg");
    // Raster again only when drawn clearly bigger than the texture; smaller draws use it as it is.
    if (e.drawn.texture && (!svg || scale <= e.scale * 1.25f)) return e.drawn;
    // Files other than .svg have one size and load once. An .svg at scale 1.0 drawn at 1.2 is used
    // as it is; drawn at 1.3 it is made again at 1.5.
    const float target = svg ? rasterScale(scale, sprite.pixelSize) : 1.0f;
    // The target may have been capped, in which case another raster would be no bigger than the
    // one at hand.
    if (e.drawn.texture && target <= e.scale) return e.drawn;
    if (sprite.path.empty()) {
        e.failed = true;
        Log::error("Cannot load the sprite " + sprite.name + ": it has no file");
        return {};
    }
    // A job already on its way is kept when it is big enough, so repeated draws do not submit it
    // again.
    if (!e.job || e.jobScale < target) request(e, sprite, target);
    if (async_ && e.drawn.texture) return e.drawn;  // until the bigger one is ready
    if (async_ && worker_->threads() > 0) {
        worker_->hurry(e.job);
        SpriteTexture pending;
        pending.pending = true;
        return pending;
    }
    const uint64_t job = e.job;
    // A job id that jobs_ no longer has was taken by install() and is now being uploaded, so the
    // remaining strips are finished instead.
    if (jobs_.count(job)) {
        install(worker_->wait(job), true);
    } else {
        finishUpload(sprite.name);
    }
    return e.drawn;
}

void TextureCache::warmUp(const SpriteLibrary& library, float scale) {
    if (!async_) return;
    warmUpStart_ = SDL_GetPerformanceCounter();
    warmUpCount_ = 0;
    for (const SpriteInfo* s : library.all()) {
        Entry& e = entryFor(*s);
        const bool svg = endsWith(s->path, ".svg");
        // Noted even for a picture that exists already, as raisedScales() measures against it.
        if (svg) e.warmed = rasterScale(scale, s->pixelSize);
        if (e.failed || e.drawn.texture || e.job || s->path.empty()) continue;
        request(e, *s, svg ? e.warmed : 1.0f);
        ++warmUpCount_;
    }
}

void TextureCache::warmUp(const SpriteInfo& sprite, float scale) {
    if (!async_ || !endsWith(sprite.path, ".svg")) return;
    Entry& e = entries_[sprite.name];
    const float target = rasterScale(scale, sprite.pixelSize);
    // Only a size above both the present picture and the one on its way is asked for. `warmed`
    // stays as it is, so raisedScales() reports this raise.
    if (e.failed || target <= std::max(e.scale, e.job ? e.jobScale : 0.0f)) return;
    request(e, sprite, target);  // in place of a smaller one on its way
}

void TextureCache::raisedScales(const std::function<void(const std::string& sprite, float scale)>& f) const {
    for (const auto& [name, e] : entries_) {
        const float scale = std::max(e.scale, e.job ? e.jobScale : 0.0f);
        if (e.warmed > 0.0f && !e.failed && scale > e.warmed) f(name, scale);
    }
}

void TextureCache::pump(double seconds) {
    if (!async_) return;
    // Counts pump calls; the hold time of exact sizes is measured in them.
    ++frame_;
    // Exact pictures whose size held while nothing was drawn (a still screen).
    for (auto& [key, x] : exact_)
        if (x.lastDraw == draw_ && !x.drawn && !x.job && !x.failed && frame_ - x.since >= kHoldFrames)
            requestExact(key, x);
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 until = start + Uint64(seconds * double(SDL_GetPerformanceFrequency()));
    // Without threads the jobs run here, in half the time allowed, leaving the rest for uploads.
    if (worker_->threads() == 0) worker_->work(seconds * 0.5);
    // A strip at least, so a big picture always gets on.
    for (bool first = true; !uploads_.empty() && (first || SDL_GetPerformanceCounter() < until); first = false) {
        upload(uploads_.front(), until);
        if (!uploads_.front().texture) uploads_.erase(uploads_.begin());
    }
    RasterResult r;
    // Small pictures whole, at least one a call; big ones start their upload.
    for (bool first = true; (first || SDL_GetPerformanceCounter() < until) && worker_->take(r); first = false) {
        install(std::move(r), false);
        r = {};
    }
    // Logged once per warm-up, when nothing is left on its way; zeroing the start time keeps it
    // from repeating.
    if (warmUpStart_ && jobs_.empty() && uploads_.empty()) {
        const double took = double(SDL_GetPerformanceCounter() - warmUpStart_) / double(SDL_GetPerformanceFrequency());
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.2f", took);
        Log::info("Sprite pictures made ahead: " + std::to_string(warmUpCount_) + " in " + seconds + " s.");
        warmUpStart_ = 0;
    }
}

// Blocks until every requested picture is in place. Returns false when there was nothing to wait
// for.
bool TextureCache::finishAll() {
    if (jobs_.empty() && uploads_.empty()) return false;
    // The ids are copied first, because install() erases from jobs_ as it goes.
    std::vector<uint64_t> ids;
    for (const auto& [id, job] : jobs_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (uint64_t id : ids) install(worker_->wait(id), true);
    for (Upload& u : uploads_) upload(u, 0);
    uploads_.clear();
    // Outdated pictures that finished meanwhile.
    RasterResult r;
    while (worker_->take(r)) r = {};
    return true;
}

size_t TextureCache::ExactHash::operator()(const ExactView& k) const {
    size_t h = std::hash<std::string_view>{}(k.sprite);
    for (int v : k.shape) h = h * 0x100000001B3ull ^ size_t(unsigned(v));
    return h;
}

// Flattens a shape into 20 integers: size, knot counts, then positions and fractions for columns
// and rows. All four knots are read even when n is 2, so the spare ones must hold equal values or
// one shape gets two keys.
TextureCache::ExactView TextureCache::viewOf(std::string_view sprite, const ExactShape& shape) {
    ExactView v{sprite, {}};
    v.shape[0] = shape.size.x;
    v.shape[1] = shape.size.y;
    v.shape[2] = shape.cols.n;
    v.shape[3] = shape.rows.n;
    for (int i = 0; i < 4; ++i) {
        v.shape[size_t(4 + i)] = shape.cols.at[i];
        v.shape[size_t(8 + i)] = shape.rows.at[i];
        // Fractions are kept in steps of 1/65536 (0.25 becomes 16384), so tiny float differences
        // usually find the same entry.
        v.shape[size_t(12 + i)] = int(std::lround(shape.cols.t[i] * 65536.0f));
        v.shape[size_t(16 + i)] = int(std::lround(shape.rows.t[i] * 65536.0f));
    }
    return v;
}

namespace {
// The art's side for one axis: the whole picture's when it is stretched whole; else at the scale
// of a border (the shortest part of the art, the first of two alike), so borders fall one for one.
int artSide(const Knots& k, float pixelSide) {
    if (k.n <= 2 || !(pixelSide > 0.0f)) return k.at[k.n - 1];
    int border = 0;
    for (int i = 1; i + 1 < k.n; ++i)
        if (k.t[i + 1] - k.t[i] < k.t[border + 1] - k.t[border] - 1e-6f) border = i;
    // For positions 0, 20, 280, 300 at fractions 0, 0.2, 0.8, 1 and a side of 100, the first
    // border has 20 pixels for 0.2 * 100 = 20 of art. The scale is 1 and the art side 100, not
    // 300.
    const float s = float(k.at[border + 1] - k.at[border]) / ((k.t[border + 1] - k.t[border]) * pixelSide);
    return std::clamp(int(std::lround(pixelSide * s)), 1, TextureCache::kMaxRasterSide);
}
}  // namespace

bool TextureCache::sameSize(const Entry& e, const ExactShape& shape) {
    // Stretched whole to the size its picture has already: that picture is the exact one.
    return shape.cols.n == 2 && shape.rows.n == 2 && e.drawn && !e.job && e.size == shape.size;
}

// Only an .svg can be made at any size. A picture bigger than the whole budget is refused here,
// because makeRoom() could never fit it.
bool TextureCache::canBeExact(const SpriteInfo& sprite, const ExactShape& shape) {
    return shape.size.x >= 1 && shape.size.y >= 1 && shape.cols.n >= 2 && shape.rows.n >= 2 &&
           std::max(shape.size.x, shape.size.y) <= kMaxRasterSide &&
           long(shape.size.x) * shape.size.y <= kExactBudget && endsWith(sprite.path, ".svg");
}

TextureCache::ExactMap::iterator TextureCache::exactEntry(const SpriteInfo& sprite, const ExactShape& shape) {
    const ExactView view = viewOf(sprite.name, shape);
    auto it = exact_.find(view);
    if (it == exact_.end()) {
        it = exact_.emplace(ExactKey{sprite.name, view.shape}, Exact{}).first;
        Exact& x = it->second;
        x.path = sprite.path;
        x.shape = shape;
        x.art = {artSide(shape.cols, sprite.pixelSize.x), artSide(shape.rows, sprite.pixelSize.y)};
        x.since = frame_;
    } else if (it->second.lastDraw + 1 < draw_) {
        // Last drawn in draw 7 and asked for again in 9, it missed one and starts its hold anew;
        // last drawn in 8, it goes on.
        it->second.since = frame_;  // not drawn in between: its size had not held
    }
    return it;
}

// Returns nothing until the exact picture exists, so the caller needs another way to draw
// meanwhile. With workers a size must hold for kHoldFrames pumps before it is requested, which
// spares a raster for each step of an animation.
SpriteTexture TextureCache::exact(const SpriteInfo& sprite, const ExactShape& shape) {
    if (!canBeExact(sprite, shape)) return {};
    auto exactOf = [](SpriteTexture t) {
        t.exact = true;
        return t;
    };
    if (const Entry* e = findEntry(sprite)) {
        if (e->failed) return {};  // told once already; drawn as a placeholder
        if (sameSize(*e, shape)) return exactOf(e->drawn);
    }
    const auto it = exactEntry(sprite, shape);
    Exact& x = it->second;
    // Stamped before any request, so makeRoom() cannot forget this very entry while `x` is in use.
    x.lastDraw = draw_;
    if (x.drawn) return exactOf(x.drawn);
    if (x.failed || x.job) return {};
    if (async_ && frame_ - x.since < kHoldFrames) return {};
    requestExact(it->first, x);
    // The job is still 0 when the budget had no room; a later draw tries again.
    if (async_ || !x.job) return {};
    // Without workers: made here and now, as every picture is.
    install(worker_->wait(x.job), true);
    return x.drawn ? exactOf(x.drawn) : SpriteTexture{};
}

// As exact(), but asks at once without the hold time and returns no picture.
void TextureCache::warmExact(const SpriteInfo& sprite, const ExactShape& shape) {
    if (!canBeExact(sprite, shape)) return;
    if (const auto e = entries_.find(sprite.name);
        e != entries_.end() && (e->second.failed || sameSize(e->second, shape)))
        return;
    const auto it = exactEntry(sprite, shape);
    Exact& x = it->second;
    x.lastDraw = draw_;
    if (x.drawn || x.failed || x.job) return;
    requestExact(it->first, x);
    if (!async_ && x.job) install(worker_->wait(x.job), true);
}

// Reports sizes made or on their way; those that failed or never held long enough are left out.
void TextureCache::exactSince(uint64_t since,
                              const std::function<void(const std::string& sprite, const ExactShape&)>& f) const {
    for (const auto& [key, x] : exact_)
        if (x.lastDraw >= since && (x.drawn || x.job)) f(key.sprite, x.shape);
}

glm::vec2 TextureCache::drawnTexels(const SpriteInfo& sprite, glm::ivec2 size, glm::vec4 art) const {
    auto near = [](float a, float b) { return std::abs(a - b) <= 1e-4f; };
    if (size.x > 0 && size.y > 0 && near(art.x, 0.0f) && near(art.y, 0.0f) && near(art.z, 1.0f) && near(art.w, 1.0f)) {
        ExactShape shape;
        shape.size = size;
        // The knots after the second are zeroed by this initialiser, and they are part of the key
        // viewOf() builds.
        shape.cols = {2, {0, size.x}, {art.x, art.z}};
        shape.rows = {2, {0, size.y}, {art.y, art.w}};
        if (madeExact(sprite, shape)) return glm::vec2(size);
    }
    const Entry* e = findEntry(sprite);
    int w = 0, h = 0;
    if (!e || e->failed || !e->drawn || SDL_QueryTexture(e->drawn.texture, nullptr, nullptr, &w, &h) != 0)
        return glm::vec2(0.0f);
    // Turns the rectangle back into pixels: a width of 0.25 in a texture 512 wide is 128. This is
    // the whole picture's size, whatever part `art` names.
    return {e->drawn.uv.w * float(w), e->drawn.uv.h * float(h)};
}

// Answers as exact() would, but requests nothing and leaves the entry's age alone.
bool TextureCache::madeExact(const SpriteInfo& sprite, const ExactShape& shape) const {
    if (const Entry* e = findEntry(sprite)) {
        if (e->failed) return false;
        if (sameSize(*e, shape)) return true;
    }
    const auto it = exact_.find(viewOf(sprite.name, shape));
    return it != exact_.end() && it->second.drawn;
}

void TextureCache::requestExact(const ExactKey& key, Exact& x) {
    const long pixels = long(x.shape.size.x) * x.shape.size.y;
    // An entry with pixels already counted, asked for again after startWorkers(), needs no new
    // room.
    if (!x.pixels && !makeRoom(pixels)) return;
    exactPixels_ += pixels - x.pixels;
    x.pixels = pixels;
    RasterJob job;
    job.path = x.path;
    job.size = x.shape.size;
    job.pad = std::max(job.size.x, job.size.y) <= kExactAtlasMaxSide ? kAtlasPad : 0;
    job.exact = true;
    job.art = x.art;
    job.cols = x.shape.cols;
    job.rows = x.shape.rows;
    x.job = worker_->submit(job);
    x.jobPad = job.pad;
    // The key stored third is what tells install() to look among the exact pictures.
    jobs_[x.job] = {key.sprite, x.path, key};
}

// Forgets the longest undrawn pictures until the new one fits. Those used in the current draw are
// spared, so the entry being requested, and the iterator pump() holds on it, stay valid. False
// means no older picture is left to drop.
bool TextureCache::makeRoom(long pixels) {
    while (exactPixels_ + pixels > kExactBudget) {
        auto oldest = exact_.end();
        for (auto it = exact_.begin(); it != exact_.end(); ++it)
            if (it->second.pixels && it->second.lastDraw < draw_ &&
                (oldest == exact_.end() || it->second.lastDraw < oldest->second.lastDraw))
                oldest = it;
        if (oldest == exact_.end()) return false;
        forget(oldest);
    }
    return true;
}

void TextureCache::forget(ExactMap::iterator it) {
    Exact& x = it->second;
    release(x);
    if (x.job) jobs_.erase(x.job);  // dropped when it comes
    // This is the count charged to the budget, not the surface that release() reset.
    exactPixels_ -= x.pixels;
    exact_.erase(it);
}

// Call once before each draw: it starts a new draw number, against which exact() and makeRoom()
// judge what is in use.
void TextureCache::beginDraw() {
    ++draw_;
    for (auto it = exact_.begin(); it != exact_.end();) {
        const Exact& x = it->second;
        // Taken before forget(), which erases the element and with it the iterator.
        const auto next = std::next(it);
        // Sizes asked for once on the way (an animation) go at once; pictures after a while.
        if ((!x.drawn && !x.job && !x.failed && x.lastDraw + 1 < draw_) || x.lastDraw + kForgetDraws < draw_)
            forget(it);
        it = next;
    }
}

void TextureCache::removeOldCache(const std::string& folder) {
    if (folder.empty()) return;
    // Posted to the worker to keep disk work out of the caller; the folder's name is captured by
    // value because the task may run after this returns.
    worker_->post([folder] {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(folder, ec))) return;  // never through a link
        // Names are gathered first, since removing files while a directory is being walked can
        // change what the walk yields.
        std::vector<fs::path> old;
        for (const auto& f : fs::directory_iterator(folder, ec))
            if (oldCacheName(f.path().filename().string())) old.push_back(f.path());
        for (const fs::path& f : old) fs::remove(f, ec);  // a link is removed, not what it points at
        fs::remove(folder, ec);                           // only when that emptied it
    });
}

}  // namespace engine::sdl
