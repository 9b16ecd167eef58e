/*
 * Writes a renderer's current picture to a PNG file, and creates software renderers that draw into
 * a surface in memory. savePng sizes, reads back, encodes and writes in turn; a step that fails
 * logs its reason and the later ones are skipped.
 */
#include "engine/sdl/screenshot.h"

#include <SDL2/SDL_image.h>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/sdl/memory_stream.h"

namespace engine::sdl {

bool savePng(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::error("Cannot take a screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    // Pixels are read from the current render target, so when that is a texture its size replaces
    // the output size.
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer)) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    // Read without alpha: a canvas with stray alpha would come out partly transparent.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!shot) {
        Log::error("Cannot take a screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch) == 0;
    if (!ok) Log::error("Cannot read the frame back for " + path + ": " + SDL_GetError());
    if (ok) {
        // Encoded in memory, then written as the save file is: a link at the path is replaced,
        // never followed, and a missing folder is an error, not made.
        std::string png;
        SDL_RWops* rw = openStringWriter(png);
        // The 1 makes SDL_image close the writer, on failure too, so rw must not be used or closed
        // afterwards.
        ok = rw && IMG_SavePNG_RW(shot, rw, 1) == 0;
        if (!ok) Log::error("Cannot encode the screenshot " + path + ": " + IMG_GetError());
        if (ok) {
            const WriteResult written = replaceFileDurably(path, png);
            ok = written.ok();
            if (!ok) Log::error("Cannot write the screenshot " + path + ": " + written.reason());
        }
    }
    SDL_FreeSurface(shot);
    if (ok) Log::info("Screenshot written: " + path);
    return ok;
}

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(glm::ivec2 size, std::string& error) {
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    t->surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
    if (t->surface_) t->renderer_ = SDL_CreateSoftwareRenderer(t->surface_);
    // This covers both failures, since no renderer is made without a surface. Returning destroys
    // t, which frees a surface left without its renderer.
    if (!t->renderer_) {
        error = std::string("cannot create an offscreen renderer: ") + SDL_GetError();
        return nullptr;
    }
    return t;
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first because it draws into the surface.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace engine::sdl
