#include "engine/sdl/textures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine::sdl {
namespace {
bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    return std::equal(s.end() - long(n), s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

bool isBlank(SDL_Surface* s) {
    if (!s->format->Amask) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool blank = true;
    for (int y = 0; y < s->h && blank; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            std::memcpy(&px, row + x * s->format->BytesPerPixel, std::min<int>(4, s->format->BytesPerPixel));
            if (px & s->format->Amask) {
                blank = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return blank;
}

}  // namespace

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
    for (auto& [name, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

float TextureCache::rasterScale(float scale, glm::vec2 pixelSize) {
    float s = std::ceil(std::max(scale, 0.25f) * 4.0f - 0.05f) / 4.0f;
    const float largest = std::max(pixelSize.x, pixelSize.y);
    if (largest > 0.0f) s = std::min(s, 4096.0f / largest);
    return std::clamp(s, 0.05f, 4.0f);
}

SDL_Texture* TextureCache::load(const SpriteInfo& sprite, float scale, std::string& error) {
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
        const int w = std::max(1, int(std::lround(sprite.pixelSize.x * scale)));
        const int h = std::max(1, int(std::lround(sprite.pixelSize.y * scale)));
        surface = IMG_LoadSizedSVG_RW(rw, w, h);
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
    if (isBlank(surface)) {
        SDL_FreeSurface(surface);
        error = "the picture is empty (a broken file?)";
        return nullptr;
    }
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

SDL_Texture* TextureCache::get(const SpriteInfo& sprite, float scale) {
    Entry& e = entries_[sprite.name];
    if (e.failed) return nullptr;
    const bool svg = endsWith(sprite.path, ".svg");
    // Raster again only when drawn clearly bigger than the texture; smaller draws use it as it is.
    if (e.texture && (!svg || scale <= e.scale * 1.25f)) return e.texture;
    const float target = svg ? rasterScale(scale, sprite.pixelSize) : 1.0f;
    if (e.texture && target <= e.scale) return e.texture;
    std::string error;
    SDL_Texture* t = load(sprite, target, error);
    if (!t) {
        if (e.texture) return e.texture;  // keep the smaller one
        e.failed = true;
        Log::error("Cannot load the sprite " + sprite.name + (sprite.path.empty() ? "" : " from " + sprite.path) + ": " +
                   error);
        return nullptr;
    }
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = t;
    e.scale = target;
    return t;
}

}  // namespace engine::sdl
