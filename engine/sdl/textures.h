#pragma once
// Sprite textures for one SDL renderer. SVGs are rasterised at the size they are drawn (so they
// stay crisp at any window size) and again, larger, when a sprite is drawn bigger than its texture.
// A missing or broken file writes one error line and gets no texture: the painter then draws a
// plain placeholder.
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "engine/render/assets.h"

namespace engine::sdl {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a sprite drawn at `scale` screen pixels per sprite pixel; null when the file
    // cannot be loaded (logged once).
    SDL_Texture* get(const SpriteInfo& sprite, float scale);
    size_t loadedCount() const { return entries_.size(); }
    void clear();

    // The raster scale a drawn scale asks for: quarter steps, at most 4 and 4096 pixels a side.
    static float rasterScale(float scale, glm::vec2 pixelSize);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        float scale = 0.0f;
        bool failed = false;
    };
    SDL_Texture* load(const SpriteInfo& sprite, float scale, std::string& error);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine::sdl
