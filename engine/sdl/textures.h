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
// A UI picture drawn stretched (an icon, a button, a 9-slice pill or panel) can have a picture of
// its own made at exactly the size it is drawn, once that size has held for kHoldFrames frames (a
// size that animates makes none): drawn one texel on one pixel, it is sampled nearest and copied
// unscaled, cheaper and sharper than the stretched one, which draws until it is in. Exact
// pictures not drawn for kForgetDraws draws are freed, and all of them together stay within
// kExactBudget pixels. Without workers they are made on the frame that asks, as the rest.
//
// Pictures up to kAtlasMaxSide a side (exact ones kExactAtlasMaxSide) share atlas pages (kAtlasSide square), each with
// its edge pixels repeated kAtlasPad pixels around it so linear filtering never takes in a neighbour; larger pictures
// get a texture of their own. No sprite draws outside its 0..1 texture square (nothing repeats), so every sprite may go
// on a page.
#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    bool exact = false;                    // made at the drawn size: draw it on whole pixels, one for one
    const AlphaRows* alpha = nullptr;      // where the sprite's picture shows and is solid, when known
    const SDL_Surface* pixels = nullptr;   // the texture's pixels, when kept (keepPixels)

    explicit operator bool() const { return texture != nullptr; }
    // A sprite texture point (0..1 over the sprite) as a point of the texture.
    SDL_FPoint map(float u, float v) const { return {uv.x + u * uv.w, uv.y + v * uv.h}; }
};

// The exact picture a UI sprite asks for: its size in pixels and where its parts go (Knots).
struct ExactShape {
    glm::ivec2 size{0};
    Knots cols, rows;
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
    // The picture of `shape`'s exact size when it is made (else none: draw get()'s); marks it as
    // drawn in this draw.
    SpriteTexture exact(const SpriteInfo& sprite, const ExactShape& shape);
    // Pictures of the sprite put in a texture of their own from now on keep their pixels
    // (SpriteTexture::pixels): a mask on the software renderer scales the part of it it reads.
    // With workers, one made before is made again (the same picture) to keep them.
    void keepPixels(const SpriteInfo& sprite);
    // Whether exact() would give a picture now.
    bool madeExact(const SpriteInfo& sprite, const ExactShape& shape) const;
    // Has the picture of `shape`'s exact size made now, without waiting for the size to hold (a
    // screen about to show draws it), and keeps it as drawn in this draw.
    void warmExact(const SpriteInfo& sprite, const ExactShape& shape);
    // Calls `f` with every exact picture made or being made that was drawn in draw `since` or later.
    void exactSince(uint64_t since, const std::function<void(const std::string& sprite, const ExactShape&)>& f) const;
    uint64_t draws() const { return draw_; }  // beginDraw calls so far
    // The size in texels of what a sprite drawn upright `size` pixels big is drawn from now, asking
    // for nothing: its exact picture when one is made, else get()'s texture; zero when there is none
    // yet. `art`: the sprite's points at the left, top, right and bottom edges (0..1).
    glm::vec2 drawnTexels(const SpriteInfo& sprite, glm::ivec2 size, glm::vec4 art) const;
    // A frame is being drawn (a draw): exact pictures long not drawn are freed.
    void beginDraw();
    size_t exactCount() const { return exact_.size(); }
    long exactPixels() const { return exactPixels_; }
    size_t loadedCount() const { return entries_.size(); }
    void clear();

    // Makes pictures on `threads` worker threads from now on; with 0 (no threads: a browser) on
    // the frame thread within pump's time.
    void startWorkers(int threads);
    // Starts every sprite of the library not made yet, at `scale` (with workers only).
    void warmUp(const SpriteLibrary& library, float scale);
    // Starts the sprite at `scale` when that is more than it has or waits for (with workers only).
    void warmUp(const SpriteInfo& sprite, float scale);
    // Calls `f` with every SVG sprite drawn, or being made, at a larger scale than warmUp gave it.
    void raisedScales(const std::function<void(const std::string& sprite, float scale)>& f) const;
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
    static constexpr int kAtlasMaxSide = 320;  // the clouds at 1080p too: one call with the coins
    static constexpr int kAtlasPad = 2;
    // Exact pictures share pages up to this side (pills and buttons: one call for them all).
    static constexpr int kExactAtlasMaxSide = 512;
    static constexpr int kHoldFrames = 6;
    static constexpr uint64_t kForgetDraws = 300;
    static constexpr long kExactBudget = 6L << 20;  // pixels, 24 MiB
    // The raster scale a drawn scale asks for: quarter steps, at most 4 and kMaxRasterSide pixels a side.
    static float rasterScale(float scale, glm::vec2 pixelSize);
    // The picture's size in pixels at that scale, capped at kMaxRasterSide a side.
    static glm::ivec2 rasterSize(glm::vec2 pixelSize, float scale);

private:
    struct Entry {
        SpriteTexture drawn;
        int page = -1;  // atlas page of `slot`; -1: drawn.texture is its own
        AtlasRect slot;
        glm::ivec2 size{0};  // of the picture drawn, in pixels
        float scale = 0.0f;
        bool failed = false;
        uint64_t job = 0;  // the picture being made, 0 for none
        float jobScale = 0.0f;
        float warmed = 0.0f;  // the scale warmUp asked for
        int jobPad = 0;
        std::shared_ptr<const AlphaRows> alpha;  // drawn's
        bool keepPixels = false;
        SurfacePtr pixels;  // drawn's, when kept
    };
    // An exact picture, by sprite and shape.
    struct ExactKey {
        std::string sprite;
        std::array<int, 20> shape{};
    };
    struct ExactView {
        std::string_view sprite;
        std::array<int, 20> shape{};
    };
    struct ExactHash {
        using is_transparent = void;
        size_t operator()(const ExactView& k) const;
        size_t operator()(const ExactKey& k) const { return (*this)(ExactView{k.sprite, k.shape}); }
    };
    struct ExactEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.sprite == b.sprite && a.shape == b.shape;
        }
    };
    struct Exact : Entry {
        std::string path;
        ExactShape shape;
        uint64_t lastDraw = 0;  // the draw that last asked for it
        uint64_t since = 0;     // the frame from which every draw asked for it
        glm::ivec2 art{0};      // the SVG rasterised at this size, then laid out
        long pixels = 0;        // counted against kExactBudget
    };
    using ExactMap = std::unordered_map<ExactKey, Exact, ExactHash, ExactEqual>;
    static ExactView viewOf(std::string_view sprite, const ExactShape& shape);
    static bool sameSize(const Entry& e, const ExactShape& shape);
    static bool canBeExact(const SpriteInfo& sprite, const ExactShape& shape);
    // The sprite's exact picture of `shape`, added when new.
    ExactMap::iterator exactEntry(const SpriteInfo& sprite, const ExactShape& shape);
    void requestExact(const ExactKey& key, Exact& x);
    // Frees the exact pictures least lately drawn (none drawn in this draw) until `pixels` more fit.
    bool makeRoom(long pixels);
    void forget(ExactMap::iterator it);
    struct Page {
        SDL_Texture* texture = nullptr;
        AtlasPacker packer{kAtlasSide};
    };
    // A big picture on its way into its own texture, a strip of rows at a time.
    struct Upload {
        std::string sprite;
        std::optional<ExactKey> exact;
        uint64_t job;
        SurfacePtr picture;
        SDL_Texture* texture;
        bool opaque;
        std::shared_ptr<const AlphaRows> alpha;
        int row = 0;
    };
    void request(Entry& e, const SpriteInfo& sprite, float scale);
    // Puts a finished picture in place of its sprite's texture (dropped when outdated); `now`:
    // whole at once, else a big one through uploads_.
    void install(RasterResult r, bool now);
    // Uploads rows of the first big picture until `until` (performance counter) or, with 0, all.
    void upload(Upload& u, Uint64 until);
    void finishUpload(const std::string& sprite);
    bool place(Entry& e, SDL_Surface* picture, int pad, bool opaque);
    // A texture of `area` of the ARGB8888 picture; an opaque one in opaqueFormat_.
    SDL_Texture* ownTexture(SDL_Surface* picture, const SDL_Rect& area, bool opaque);
    void release(Entry& e);

    SDL_Renderer* renderer_;
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;  // of an opaque picture's texture of its own
    std::unique_ptr<RasterWorker> worker_;
    bool async_ = false;
    std::unordered_map<std::string, Entry> entries_;
    // entries_ by the sprite that asked: its name is hashed once, not at every draw.
    struct Known {
        const std::string* name = nullptr;
        Entry* entry = nullptr;
    };
    mutable std::unordered_map<const SpriteInfo*, Known> known_;
    Entry& entryFor(const SpriteInfo& sprite);
    const Entry* findEntry(const SpriteInfo& sprite) const;  // null: none yet
    struct Job {
        std::string sprite, path;
        std::optional<ExactKey> exact;
    };
    Entry* entryOf(const std::string& sprite, const std::optional<ExactKey>& exact);
    std::unordered_map<uint64_t, Job> jobs_;  // the pictures being made
    std::vector<Page> pages_;
    std::vector<Upload> uploads_;
    uint64_t changes_ = 0;
    bool pngReady_ = false;
    Uint64 warmUpStart_ = 0;  // performance counter at warmUp, until its pictures are all in
    size_t warmUpCount_ = 0;
    ExactMap exact_;
    long exactPixels_ = 0;
    uint64_t frame_ = 0;  // pump calls
    uint64_t draw_ = 0;   // beginDraw calls
};

}  // namespace engine::sdl
