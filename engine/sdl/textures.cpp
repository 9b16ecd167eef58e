#include "engine/sdl/textures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/sdl/memory_stream.h"

namespace engine::sdl {
namespace {
bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    return std::equal(s.end() - long(n), s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

struct Coverage {
    bool blank = true;   // no pixel shows
    bool opaque = true;  // every pixel covers fully
};

Coverage coverageOf(SDL_Surface* s) {
    if (!s->format->Amask) return {false, true};
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    Coverage c;
    const Uint32 mask = s->format->Amask;
    const int bpp = std::min<int>(4, s->format->BytesPerPixel);
    for (int y = 0; y < s->h && (c.blank || c.opaque); ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            std::memcpy(&px, row + x * s->format->BytesPerPixel, bpp);
            const Uint32 a = px & mask;
            if (a) c.blank = false;
            if (a != mask) c.opaque = false;
            if (!c.blank && !c.opaque) break;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return c;
}

bool isBlank(SDL_Surface* s) { return coverageOf(s).blank; }

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

TextureCache::~TextureCache() {
    clear();
    for (Pending& p : toCache_) SDL_FreeSurface(p.surface);
}

std::string TextureCache::cacheFile(const std::string& svg, int w, int h) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(svg, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(svg, ec);
    if (ec) return {};
    const std::string key = svg + "|" + std::to_string(size) + "|" + std::to_string(time.time_since_epoch().count()) +
                            "|" + std::to_string(w) + "x" + std::to_string(h);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bmp", static_cast<unsigned long long>(fnv1a(key)));
    return (fs::path(cacheFolder_) / name).string();
}

bool TextureCache::flushCache() {
    if (toCache_.empty()) return false;
    Pending p = toCache_.front();
    toCache_.pop_front();
    if (!cacheFailed_) {
        // Encoded in memory and written whole or not at all (a link at the name replaced, not
        // followed): a reader never sees half a picture. Not synced: a picture lost to a power cut
        // is drawn again, and a sync per picture would stall the first start.
        std::string bmp;
        SDL_RWops* rw = openStringWriter(bmp);
        std::string reason;
        if (!rw || SDL_SaveBMP_RW(p.surface, rw, 1) != 0) {
            reason = SDL_GetError();
        } else {
            WriteOptions options;
            options.createFolders = true;  // the cache's own folder
            options.sync = false;
            reason = replaceFileDurably(p.file, bmp, options).reason();
        }
        if (!reason.empty()) {
            cacheFailed_ = true;
            Log::info("Sprite pictures are not kept between runs: cannot write to " + cacheFolder_ + " (" + reason +
                      ").");
        }
    }
    SDL_FreeSurface(p.surface);
    return true;
}

void TextureCache::pruneCache(uintmax_t maxBytes, uintmax_t keepBytes) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(cacheFolder_, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".bmp") continue;
        total += e.file_size(ec);
        files.emplace_back(e.last_write_time(ec), e.path());
    }
    if (total <= maxBytes) return;
    std::sort(files.begin(), files.end());
    for (const auto& [t, f] : files) {
        if (total <= keepBytes) break;
        const uintmax_t n = fs::file_size(f, ec);
        if (fs::remove(f, ec)) total -= n;
    }
}

void TextureCache::clear() {
    for (auto& [name, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

float TextureCache::rasterScale(float scale, glm::vec2 pixelSize) {
    float s = std::ceil(std::max(scale, 0.25f) * 4.0f - 0.05f) / 4.0f;
    s = std::clamp(s, 0.05f, 4.0f);
    const float largest = std::max(pixelSize.x, pixelSize.y);
    if (largest > 0.0f) s = std::min(s, float(kMaxRasterSide) / largest);  // the cap comes last
    return s;
}

glm::ivec2 TextureCache::rasterSize(glm::vec2 pixelSize, float scale) {
    // Whatever the file says: a side of at most kMaxRasterSide, the shape kept.
    double w = std::max(0.0, double(pixelSize.x) * scale), h = std::max(0.0, double(pixelSize.y) * scale);
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 1.0;
    const double largest = std::max(w, h);
    if (largest > kMaxRasterSide) {
        w *= kMaxRasterSide / largest;
        h *= kMaxRasterSide / largest;
    }
    return {std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h)))};
}

SDL_Texture* TextureCache::load(const SpriteInfo& sprite, float scale, bool& opaque, std::string& error) {
    if (sprite.path.empty()) {
        error = "it has no file";
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (endsWith(sprite.path, ".svg")) {
        SDL_RWops* rw = SDL_RWFromFile(sprite.path.c_str(), "rb");
        if (!rw) {
            error = SDL_GetError();
            return nullptr;
        }
        const glm::ivec2 size = rasterSize(sprite.pixelSize, scale);
        const int w = size.x, h = size.y;
        if (std::max(sprite.pixelSize.x, sprite.pixelSize.y) > float(kMaxRasterSide))
            Log::info("The sprite " + sprite.name + " says it is " + std::to_string(int(sprite.pixelSize.x)) + "x" +
                      std::to_string(int(sprite.pixelSize.y)) + " pixels; drawn from a " + std::to_string(w) + "x" +
                      std::to_string(h) + " picture.");
        const std::string cached = cacheFolder_.empty() ? std::string() : cacheFile(sprite.path, w, h);
        if (!cached.empty()) {
            // Our own files only: a link or anything bigger than the picture can be is passed over.
            ReadOptions noLinks;
            noLinks.followLinks = false;
            const FileReadResult file = readRegularFile(cached, size_t(w) * size_t(h) * 4 + 4096, noLinks);
            SDL_Surface* c =
                file ? SDL_LoadBMP_RW(SDL_RWFromConstMem(file.bytes.data(), int(file.bytes.size())), 1) : nullptr;
            if (c) {
                if (c->w == w && c->h == h && c->format->Amask) {
                    surface = c;
                } else {
                    SDL_FreeSurface(c);
                }
            }
        }
        if (!surface) {
            surface = IMG_LoadSizedSVG_RW(rw, w, h);
            if (surface && !cached.empty() && !isBlank(surface)) {
                surface->refcount++;  // kept until written
                toCache_.push_back({cached, surface});
            }
        }
        SDL_RWclose(rw);
    } else {
        surface = IMG_Load(sprite.path.c_str());
    }
    if (!surface) {
        error = IMG_GetError();
        return nullptr;
    }
    // SDL_image reads a broken SVG that still has a size as an empty picture: nothing to draw is
    // as good as broken.
    const Coverage coverage = coverageOf(surface);
    if (coverage.blank) {
        SDL_FreeSurface(surface);
        error = "the picture is empty (a broken file?)";
        return nullptr;
    }
    opaque = coverage.opaque;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!t) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SpriteTexture TextureCache::get(const SpriteInfo& sprite, float scale) {
    Entry& e = entries_[sprite.name];
    if (e.failed) return {};
    const SpriteTexture current{e.texture, {0.0f, 0.0f, 1.0f, 1.0f}, e.opaque};
    const bool svg = endsWith(sprite.path, ".svg");
    // Raster again only when drawn clearly bigger than the texture; smaller draws use it as it is.
    if (e.texture && (!svg || scale <= e.scale * 1.25f)) return current;
    const float target = svg ? rasterScale(scale, sprite.pixelSize) : 1.0f;
    if (e.texture && target <= e.scale) return current;
    std::string error;
    bool opaque = false;
    SDL_Texture* t = load(sprite, target, opaque, error);
    if (!t) {
        if (e.texture) return current;  // keep the smaller one
        e.failed = true;
        Log::error("Cannot load the sprite " + sprite.name + (sprite.path.empty() ? "" : " from " + sprite.path) +
                   ": " + error);
        return {};
    }
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = t;
    e.scale = target;
    e.opaque = opaque;
    return {t, {0.0f, 0.0f, 1.0f, 1.0f}, opaque};
}

}  // namespace engine::sdl
