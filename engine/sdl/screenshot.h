#pragma once
// PNG pictures of what a renderer drew, and an offscreen software renderer for runs without a
// window.
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine::sdl {

// Reads the renderer's current target back (call it before SDL_RenderPresent) and writes it as
// an opaque PNG, durably and without following a link at the path; the folder must exist. Logs and
// returns false when reading or writing fails.
bool savePng(SDL_Renderer* renderer, const std::string& path);

// A software renderer drawing into a surface in memory: needs no display and no SDL video.
class OffscreenTarget {
public:
    static std::unique_ptr<OffscreenTarget> create(glm::ivec2 size, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    glm::ivec2 size() const { return {surface_->w, surface_->h}; }

private:
    OffscreenTarget() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine::sdl
