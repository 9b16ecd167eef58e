#pragma once
// Draws the drawing model (engine::DrawList) through an SDL renderer, in list order: sprites and
// meshes as textured triangles (SDL_RenderGeometry, so any world transform shows: a turn about y
// squashes, a negative scale mirrors), texts through SDL2_ttf (laid out once, their lines on shared
// pages: see text.h), placeholders for sprites whose file is missing.
//
// Pixel work is what a CPU rasteriser spends a frame on, so: art that is opaque and drawn in full
// colour is drawn without blending; there is no clear under a first item that hides the screen (a
// background), and that background is left out under the largest opaque band drawn over it later
// (a track of tiles); draws of one texture (an atlas page) in one blend and scale mode go to the
// renderer as one geometry call, consecutive ones and those that move back past draws they do not
// touch (the heads-up display's backings, then its icons); texels that land on whole pixels one for one are
// sampled nearest (the same picture as linear, far cheaper), and a UI picture drawn stretched is
// drawn from one made at its drawn size once there is one. The software renderer gets upright
// rectangles as copies instead, each alone (it draws them that way anyway), and a stretched copy
// that comes again (a cloud drifting by, a coin turning back to a width it had) is stretched once
// and kept.
//
// Masks: SDL renderers have no stencil, so the stencil is kept as two grey coverage textures per
// mask depth: inside (the stencil is at that depth) and outside (it is not), built from the mask
// shapes with the renderer's built-in blend modes only. Items limited to the inside or the outside
// of a mask are drawn over a snapshot of the frame, and the frame is then put back together as
// drawn * coverage + snapshot * (1 - coverage). This gives the same picture in the software and
// the OpenGL renderers; frames without masks draw straight into the window. Where a mask picture's
// coverage is known to be 1 or 0 (its solid middle, the corners around a disc: see mask_parts.h)
// that sum is a plain copy or nothing, and only the soft edge between is worked out.
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/sdl/damage.h"
#include "engine/sdl/mask_parts.h"
#include "engine/sdl/text.h"
#include "engine/sdl/textures.h"

namespace engine::sdl {

struct RectQuad;  // an upright rectangle of the picture (painter.cpp)

// The colour of a sprite that cannot be loaded.
constexpr SDL_Color kPlaceholderColor{0xCF, 0xCA, 0xDB, 0xFF};

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer, std::string fallbackFont = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws one frame into the renderer's window (or surface). worldOffset moves the world items,
    // not the UI (a camera shake). Leaves the window as the render target, ready to be read back
    // or presented.
    void draw(const DrawList& list, glm::vec2 worldOffset = {0.0f, 0.0f});
    // Repaints only `areas` of the window, leaving the rest as it is (for a window that keeps its
    // picture between presents). False when it painted the whole frame instead (masks need it).
    bool draw(const DrawList& list, glm::vec2 worldOffset, std::span<const SDL_Rect> areas);
    // The areas that draw painted: those asked for, grown over what could not be cut (see there).
    const std::vector<SDL_Rect>& painted() const { return painted_; }

    // Makes one of the window-sized textures a frame with a mask draws into (the frame, its
    // snapshot, the mask's two coverages and, on the software renderer, the mask picture at its
    // drawn size) for a window of `size` pixels, ahead of the first such frame (a wipe's): false
    // when none was left to make. Each takes milliseconds to make, window-sized.
    bool makeMaskTargets(glm::ivec2 size);
    // Software renderer: a mask's scaled picture is worked out by the painter only where it is
    // read (true, the default), or all of it the window shows by SDL; the two give the same bytes.
    void setPartStretches(bool on) { partStretches_ = on; }

    // Where a text item's lines land on the screen as draw() lays them out (a world text's without
    // the world's offset); empty when it draws nothing.
    SDL_FRect textBounds(const DrawItem& item);

    // What the last draw() handed the renderer: a frame's cost grows with these calls.
    struct Calls {
        int geometry = 0;  // SDL_RenderGeometry
        int copies = 0;    // rectangle copies (sprites, and the mask path's frame copies)
        int fills = 0;     // filled rectangles
        int clears = 0;
        int total() const { return geometry + copies + fills + clears; }
    };
    const Calls& calls() const { return calls_; }

    TextureCache& textures() { return textures_; }
    TextCache& texts() { return texts_; }
    FontCache& fonts() { return fonts_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    struct Target {
        SDL_Texture* texture = nullptr;
        glm::ivec2 size{0};
        SDL_Rect valid{0, 0, 0, 0};  // coverage textures: the part worked out for the current mask
    };
    struct Run {
        bool open = false;
        Coverage coverage = Coverage::Everywhere;
        int depth = 0;
        SDL_Rect area{0, 0, 0, 0};  // screen area of all its items
        size_t drawnTo = 0;         // OpenGL: items before this one already drawn where they show
    };
    struct TextQuad {
        SDL_Texture* texture = nullptr;
        SDL_Vertex v[4];
    };

    SDL_Texture* target(Target& t);  // at the window's size
    SDL_Texture* target(Target& t, glm::ivec2 size);
    SDL_Rect bounds(const SDL_Vertex* v, size_t n) const;
    SDL_Rect itemBounds(const DrawList& list, size_t index) const;
    Coverage coverageOf(const DrawItem& item, int depth) const;
    void drawGeometry(const DrawList& list, const DrawItem& item);
    void layoutText(const DrawItem& item, std::vector<TextQuad>& out);
    void drawText(size_t index);
    bool onScreen(const DrawItem& item, std::span<const DrawVertex> verts) const;
    // Whether the software renderer draws an item as a scaled copy of its picture.
    bool scaledCopy(const DrawList& list, const DrawItem& item);
    void growOverScaledCopies(const DrawList& list, SDL_Rect& area);
    // An item that is one opaque upright quad: its screen rectangle.
    bool opaqueRect(const DrawList& list, const DrawItem& item, SDL_FRect& out);
    // Whether an item hides the whole screen: one opaque upright quad over all of it.
    bool coversScreen(const DrawList& list, const DrawItem& item);
    // The largest part of the screen that opaque items after the background paint over.
    SDL_Rect hiddenPart(const DrawList& list, size_t background);
    void drawAround(SDL_Texture* texture, const SDL_Rect& hole);
    // Draws vertices_ in a blend mode: into a batch of draws waiting (sent by flush() before
    // anything else is drawn or the target changes); on the software renderer at once, rectangles
    // as copies.
    void submit(SDL_Texture* texture, SDL_BlendMode mode, const int* indices, int indexCount);
    void flush();
    bool texelForPixel(SDL_Texture* texture, const int* indices, int indexCount) const;
    // vertices_ on whole pixels when they draw one upright quad at its texture's own size.
    void snapToPixels(SDL_Texture* texture, const int* indices, int indexCount);
    void setBlend(SDL_Texture* texture, SDL_BlendMode mode);
    void submitSoftware(SDL_Texture* texture, const int* indices, int indexCount);
    void drawRect(SDL_Texture* texture, const RectQuad& q);
    // The copy drawRect hands SDL for `q` (on software cut to the screen); false: nothing to draw.
    bool copyRects(SDL_Texture* texture, const RectQuad& q, SDL_Rect& src, SDL_FRect& dst) const;
    // Software renderer: the mask's scaled picture (vertices_, one upright quad) worked out over
    // `parts` only, as SDL would scale it, into `into`; false where that cannot be (then SDL does).
    bool stretchParts(SDL_Texture* into, const SpriteTexture& sprite, std::span<const int> idx,
                      const std::vector<SDL_Rect>& parts);
    // Software renderer: the picture a scaled copy of `src` stretches to `size`, when one is kept.
    SDL_Texture* stretched(SDL_Texture* from, const SDL_Rect& src, glm::ivec2 size);
    void forgetStretches(bool all);
    void drawTriangles(SDL_Texture* texture, const SDL_Vertex* v, int n, const int* indices, int indexCount);
    void beginMask(const DrawList& list, const DrawItem& item);
    // A frame whose first mask has no area and an opaque cover over the whole screen outside it
    // (a wipe's first frames): nothing drawn before the mask shows. Gives the mask's index; 0
    // where there is no such cover.
    size_t coveredBefore(const DrawList& list);
    void openRun(const DrawList& list, size_t first, Coverage c, int depth);
    void closeRun();
    void copy(SDL_Texture* from, Target& to, SDL_BlendMode mode, const SDL_Rect* area);
    // Where a mask item's shape covers fully, partly and not at all, within `area` (screen).
    void splitShape(const DrawList& list, const DrawItem& item, const SpriteTexture& sprite, const SDL_Rect& area,
                    MaskParts& out);
    float textureScale(const DrawItem& item) const;
    // A UI sprite drawn upright over a grid of its art (stretched, or 9-slice): the picture it
    // would have at exactly that size, and its rectangle on whole pixels.
    struct ExactDraw {
        bool can = false;
        ExactShape shape;
        SDL_FRect rect{0, 0, 0, 0};
    };
    ExactDraw exactDraw(const DrawList& list, const DrawItem& item);
    // The picture item `i` of the list being drawn draws from: its exact one when made, else its
    // sprite's (asking for whichever is missing); none for a plain fill.
    SpriteTexture pictureOf(const DrawItem& item, size_t i);

    SDL_Renderer* renderer_;
    FontCache fonts_;
    TextureCache textures_;
    TextCache texts_;
    glm::ivec2 size_{0};
    glm::vec2 offset_{0.0f};              // of world items this frame
    SDL_Texture* frameTarget_ = nullptr;  // null: drawing straight into the window
    Target frame_, snapshot_;
    Target scaled_;                         // software renderer: a mask's picture at its drawn size
    std::vector<Target> inside_, outside_;  // coverage per mask depth (index depth - 1)
    std::vector<MaskParts> parts_;          // per mask depth: where its coverage is 1, between, 0
    std::vector<SDL_Vertex> edgeVertices_;  // OpenGL: a mask's shape over its parts between
    std::vector<int> edgeIndices_;
    std::vector<Uint32> partPixels_;  // software: a part of a mask's scaled picture
    bool partStretches_ = true;
    std::vector<SDL_Rect> shows_;    // OpenGL: clips the open run is drawn in (all where it shows)
    std::vector<SDL_Rect> restore_;  // ... and where they take in coverage 0: put back from the snapshot
    std::vector<SDL_Rect> zero_, clips_;
    std::vector<bool> grown_;
    std::vector<std::vector<TextQuad>> textQuads_;  // per item of the list being drawn
    std::vector<TextQuad> measured_;                // textBounds()'s
    std::vector<SDL_Rect> painted_;                 // by the last draw of areas
    AreaMerge mergeAreas_;                          // of those grown over scaled copies
    std::vector<ExactDraw> exact_;                  // per item of the list being drawn
    std::vector<SDL_Vertex> vertices_;
    TextCache::Line solid_;                 // a white square plain fills draw from (accelerated renderers)
    const DrawItem* background_ = nullptr;  // this frame's item that hides the screen (no clear)
    SDL_Rect hole_{0, 0, 0, 0};             // where the background need not be drawn
    std::vector<SDL_FRect> hidden_;
    std::vector<SDL_Vertex> cut_;
    // Draws waiting for flush(), one geometry call each, in order; their storage is kept.
    struct Batch {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        SDL_Rect area{0, 0, 0, 0};    // the screen its draws cover
        std::vector<SDL_Rect> draws;  // each draw's own area
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    static constexpr size_t kBatchLookBack = 8;  // batches a draw may move back past
    std::vector<Batch> batches_;
    size_t batchCount_ = 0;
    std::vector<SDL_Vertex> split_;   // triangles waiting to be drawn (software renderer)
    std::vector<SDL_Vertex> pieces_;  // one triangle cut smaller
    struct Stretch {
        SDL_Texture* from = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        glm::ivec2 size{0};
        SDL_Texture* picture = nullptr;  // made once asked for again
        uint64_t frame = 0;              // last asked for
    };
    static constexpr uint64_t kStretchKeepFrames = 120;  // two seconds: a coin's turn comes round
    static constexpr long kStretchBudget = 1L << 20;     // pixels of kept stretches, 4 MiB
    std::vector<Stretch> stretches_;
    long stretchPixels_ = 0;
    uint64_t frames_ = 0;
    uint64_t stretchChanges_ = 0;  // textures_.changes() when the stretches were checked
    bool sprites_ = false;         // a sprite is being drawn (its stretches may be kept)
    bool software_ = false;
    const SDL_Rect* area_ = nullptr;  // the part being repainted; null: all
    bool sameFrame_ = false;          // another area of the frame just painted: its texts are laid out
    Run run_;
    size_t covered_ = 0;  // items before this one are hidden under a cover
    Calls calls_;
};

}  // namespace engine::sdl
