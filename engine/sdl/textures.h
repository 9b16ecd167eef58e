#pragma once
// Sprite textures for one SDL renderer. SVGs are rasterised at the size they are drawn (so they
// stay crisp at any window size) and again, larger, when a sprite is drawn bigger than its texture.
// A missing or broken file writes one error line and gets no texture: the painter then draws a
// plain placeholder.
//
// Rasterising a big SVG takes tens of milliseconds, so the window build keeps the pictures in a
// cache folder between runs (one BMP per file, size and date of the SVG, and raster size). Pictures
// are written later, one per flushCache() call, so drawing a frame never waits for the disk; a
// cache file that does not read back as expected is ignored and written again.
#include <SDL2/SDL.h>

#include <deque>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "engine/render/assets.h"

namespace engine::sdl {

// What a sprite draws from: a texture and the sprite's place in it.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    SDL_FRect uv{0.0f, 0.0f, 1.0f, 1.0f};  // the sprite's rectangle in the texture, in 0..1
    bool opaque = false;                   // every pixel's alpha is 255 (found when the picture is made)

    explicit operator bool() const { return texture != nullptr; }
    // A sprite texture point (0..1 over the sprite) as a point of the texture.
    SDL_FPoint map(float u, float v) const { return {uv.x + u * uv.w, uv.y + v * uv.h}; }
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a sprite drawn at `scale` screen pixels per sprite pixel; no texture when the
    // file cannot be loaded (logged once).
    SpriteTexture get(const SpriteInfo& sprite, float scale);
    size_t loadedCount() const { return entries_.size(); }
    void clear();

    // The largest side of any picture made from an SVG, whatever size the file declares.
    static constexpr int kMaxRasterSide = 4096;
    // The raster scale a drawn scale asks for: quarter steps, at most 4 and kMaxRasterSide pixels a side.
    static float rasterScale(float scale, glm::vec2 pixelSize);
    // The picture's size in pixels at that scale, capped at kMaxRasterSide a side.
    static glm::ivec2 rasterSize(glm::vec2 pixelSize, float scale);

    // Empty (the default): no cache. The folder is made when the first picture is written.
    void setCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
    // Writes one rasterised picture that waits for the cache; false when none waits.
    bool flushCache();
    size_t waitingForCache() const { return toCache_.size(); }
    // Shrinks the cache folder to `keepBytes`, oldest pictures first, when it holds over `maxBytes`.
    void pruneCache(uintmax_t maxBytes, uintmax_t keepBytes) const;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        float scale = 0.0f;
        bool opaque = false;
        bool failed = false;
    };
    struct Pending {
        std::string file;
        SDL_Surface* surface;
    };
    SDL_Texture* load(const SpriteInfo& sprite, float scale, bool& opaque, std::string& error);
    std::string cacheFile(const std::string& svg, int w, int h) const;

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    std::string cacheFolder_;
    std::deque<Pending> toCache_;
    bool cacheFailed_ = false;
};

}  // namespace engine::sdl
