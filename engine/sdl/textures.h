#pragma once
// Sprite textures for one SDL renderer. SVGs are rasterised at the size they are drawn (so they
// stay crisp at any window size) and again, larger, when a sprite is drawn bigger than its texture.
// A missing or broken file writes one error line and gets no texture: the painter then draws a
// plain placeholder.
//
// Rasterising a big SVG takes tens of milliseconds, so a window makes its pictures on worker
// threads (startWorkers) and the frame thread only uploads finished ones, a bounded amount a frame
// (pump). A sprite drawn bigger keeps drawing from its current texture until the bigger one is
// ready. A sprite with nothing to draw yet is left out (pending) and its picture goes to the
// front of the queue: it shows a frame or two later. warmUp starts every sprite of a library ahead
// of its scenes (the preloader does, under its opaque fade), so the screens after it find them
// ready. With no threads (a browser) such a sprite is made on the spot instead, as nothing else
// would make it soon. Without workers at all (headless pictures, tests) every picture is made on
// the frame that asks for it.
//
// Pictures up to kAtlasMaxSide a side share atlas pages (kAtlasSide square), each with its edge
// pixels repeated kAtlasPad pixels around it so linear filtering never takes in a neighbour;
// larger pictures get a texture of their own. No sprite draws outside its 0..1 texture square
// (nothing repeats), so every sprite may go on a page.
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/assets.h"
#include "engine/sdl/atlas.h"
#include "engine/sdl/raster_worker.h"

namespace engine::sdl {

// What a sprite draws from: a texture and the sprite's place in it.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    SDL_FRect uv{0.0f, 0.0f, 1.0f, 1.0f};  // the sprite's rectangle in the texture, in 0..1
    bool opaque = false;                   // every pixel's alpha is 255 (found when the picture is made)
    bool pending = false;                  // no texture yet: being made (draw nothing, not a placeholder)

    explicit operator bool() const { return texture != nullptr; }
    // A sprite texture point (0..1 over the sprite) as a point of the texture.
    SDL_FPoint map(float u, float v) const { return {uv.x + u * uv.w, uv.y + v * uv.h}; }
};

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a sprite drawn at `scale` screen pixels per sprite pixel; no texture when the
    // file cannot be loaded (logged once).
    SpriteTexture get(const SpriteInfo& sprite, float scale);
    size_t loadedCount() const { return entries_.size(); }
    void clear();

    // Makes pictures on `threads` worker threads from now on; with 0 (no threads: a browser) on
    // the frame thread within pump's time.
    void startWorkers(int threads);
    // Starts every sprite of the library not made yet, at `scale` (with workers only).
    void warmUp(const SpriteLibrary& library, float scale);
    // Uploads finished pictures for about `seconds` (a picture of its own texture in strips over
    // several calls, small ones whole); with workers but no threads it first makes pictures for
    // half that time.
    void pump(double seconds);
    // Waits for every picture being made and uploads them all; true when there was any (a frame
    // drawn before it may lack the bigger pictures: draw it again before a screenshot).
    bool finishAll();
    // Counts the textures sprites draw from changing (a picture made, a bigger one in its place).
    uint64_t changes() const { return changes_; }
    // Pictures asked for and not uploaded yet.
    size_t making() const { return jobs_.size() + uploads_.size(); }
    // Removes the picture files an older version of the game kept in `folder`, and the folder once
    // it is empty; quietly, on a worker thread when there are any.
    void removeOldCache(const std::string& folder);

    // The largest side of any picture made from an SVG, whatever size the file declares.
    static constexpr int kMaxRasterSide = 4096;
    static constexpr int kAtlasSide = 1024;
    static constexpr int kAtlasMaxSide = 256;
    static constexpr int kAtlasPad = 2;
    // The raster scale a drawn scale asks for: quarter steps, at most 4 and kMaxRasterSide pixels a side.
    static float rasterScale(float scale, glm::vec2 pixelSize);
    // The picture's size in pixels at that scale, capped at kMaxRasterSide a side.
    static glm::ivec2 rasterSize(glm::vec2 pixelSize, float scale);

private:
    struct Entry {
        SpriteTexture drawn;
        int page = -1;  // atlas page of `slot`; -1: drawn.texture is its own
        AtlasRect slot;
        float scale = 0.0f;
        bool failed = false;
        uint64_t job = 0;  // the picture being made, 0 for none
        float jobScale = 0.0f;
        int jobPad = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        AtlasPacker packer{kAtlasSide};
    };
    // A big picture on its way into its own texture, a strip of rows at a time.
    struct Upload {
        std::string sprite;
        uint64_t job;
        SurfacePtr picture;
        SDL_Texture* texture;
        bool opaque;
        int row = 0;
    };
    void request(Entry& e, const SpriteInfo& sprite, float scale);
    // Puts a finished picture in place of its sprite's texture (dropped when outdated); `now`:
    // whole at once, else a big one through uploads_.
    void install(RasterResult r, bool now);
    // Uploads rows of the first big picture until `until` (performance counter) or, with 0, all.
    void upload(Upload& u, Uint64 until);
    void finishUpload(const std::string& sprite);
    bool place(Entry& e, SDL_Surface* picture, int pad);
    void release(Entry& e);

    SDL_Renderer* renderer_;
    std::unique_ptr<RasterWorker> worker_;
    bool async_ = false;
    std::unordered_map<std::string, Entry> entries_;
    struct Job {
        std::string sprite, path;
    };
    std::unordered_map<uint64_t, Job> jobs_;  // the pictures being made
    std::vector<Page> pages_;
    std::vector<Upload> uploads_;
    uint64_t changes_ = 0;
    bool pngReady_ = false;
    Uint64 warmUpStart_ = 0;  // performance counter at warmUp, until its pictures are all in
    size_t warmUpCount_ = 0;
};

}  // namespace engine::sdl
