#pragma once
// The drawing model of one frame, in draw order: what the back end draws, and all it draws.
//
// buildDrawList(world) walks the world after frame() and before endFrame():
//   1. clearColor: the main camera's background (black without a main camera).
//   2. The camera stage, sorted by sorting layer order, then order in layer, then farther from the
//      camera first, then creation order: every world renderer (sprite, mesh, world text) seen
//      through the main camera, and every canvas drawn through a camera (as one block at the
//      canvas's own layer, order and plane distance, so sprites can sit above or below it).
//   3. Overlay canvases (and camera canvases whose camera is gone), by sorting order.
// A canvas block lists its UI items in hierarchy order: a parent before its children, later
// siblings on top.
//
// Each item carries its triangles in screen pixels (vertices with uv and final colour, indices
// relative to the item's first vertex: ready for SDL_RenderGeometry), the sprite to texture them
// with (null: plain colour), the map from its local space to the screen (and its world matrix),
// and its mask state:
//   MaskBegin  a mask's shape (its graphic's triangles and sprite alpha) raises the stencil from
//              maskDepth - 1 to maskDepth where it covers (and draws its colour when
//              showMaskGraphic); MaskEnd, with the same triangles, lowers it back. Begin and end
//              always pair up, nested like brackets, with the masked items between them.
//   coverage   where an item may draw against the innermost mask around it: everywhere, only
//              inside it (stencil == maskDepth) or only outside it (stencil < maskDepth). It comes
//              from the material the item draws with ("_Stencil", "_StencilComp", also given raw);
//              items that could draw nowhere are left out.
// Text items give the text, font, pixel size of a line and alignment; glyph layout is the back
// end's. A UI label's box is its quad (4 vertices, uv 0..1); a world text has no vertices: its
// anchor point is toScreen's origin and `alignment` says how the text sits against it.
// Pointers in the list are valid until the world changes (the end of the frame).
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/assets.h"
#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/geometry.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"

namespace engine {

class World;
class RenderSystem;

enum class DrawKind { Sprite, Mesh, Text, MaskBegin, MaskEnd };
enum class Coverage { Everywhere, InsideMask, OutsideMask };

struct DrawVertex {
    glm::vec2 position;  // screen pixels
    glm::vec2 uv;        // 0..1, v down
    Color color;         // final colour
};

struct DrawItem {
    DrawKind kind = DrawKind::Sprite;
    const Object* object = nullptr;      // the scene object it comes from
    bool ui = false;                     // from a canvas
    const SpriteInfo* sprite = nullptr;  // texture; null: untextured
    MaterialRef material;                // the material it draws with, mask state applied
    Color color;                         // final colour (group opacity applied)
    Affine2 toScreen;                    // local space (world or canvas units) -> screen pixels
    glm::mat4 localToWorld{1.0f};        // the object's world matrix (UI: on its canvas's plane)
    Rect localRect;                      // sprite quad, UI rectangle, text box (local space)
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;

    int maskDepth = 0;  // masks around it; for MaskBegin/MaskEnd the level it raises to / lowers from
    int stencilRef = 0;
    StencilComp stencilComp = StencilComp::Always;
    Coverage coverage = Coverage::Everywhere;
    bool showMaskGraphic = true;  // MaskBegin only

    int sortingLayerID = 0;  // world items and camera canvases
    int sortingOrder = 0;

    // Text items.
    std::string_view text;
    const FontInfo* font = nullptr;
    float fontPixelSize = 0.0f;  // line height on the screen
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    float lineSpacing = 1.0f;
};

// Sort key of a block in the camera stage.
struct SortKey {
    int layer = 0;  // position of the sorting layer in the draw order
    int order = 0;
    float distance = 0.0f;  // world z - camera z; farther draws first
    uint64_t serial = 0;
    bool operator<(const SortKey& o) const;
};

// What the builder sorts and keeps between frames, in the list it fills (so a frame's build
// allocates nothing once the lists have grown).
struct DrawListScratch {
    struct Block {
        SortKey key;
        std::function<void()> emit;
    };
    struct Overlay {
        int order;
        size_t index;  // ties keep the order they were added in
        std::function<void()> emit;
    };
    struct Entry {
        SortKey key;
        int kind;
        const void* what;
        size_t index;  // of the block; of the entry, for ties
    };
    std::vector<Block> camera;
    std::vector<Overlay> overlay;
    std::vector<Entry> entries;
};

struct DrawList {
    Screen screen;
    Color clearColor = Color::black();
    bool hasMainCamera = false;
    std::vector<DrawItem> items;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;

    std::span<const DrawVertex> verticesOf(const DrawItem& i) const {
        return {vertices.data() + i.firstVertex, i.vertexCount};
    }
    std::span<const int> indicesOf(const DrawItem& i) const { return {indices.data() + i.firstIndex, i.indexCount}; }
    void clear();
    DrawListScratch scratch;  // the builder's
};

// A fingerprint of what a list draws: lists that draw the same give the same number, and a change
// to anything drawn (a vertex, a colour, a text, a sprite, the order) gives another one (barring
// a one-in-2^64 chance). The objects the items come from do not count. `itemPrints`, when given,
// gets each item's own fingerprint, in list order (what a comparison item by item needs).
//
// Points on the screen count to a 64th of a pixel, a map's pixels per unit to a 65536th: the
// rounding noise of maps multiplied out (a canvas that follows the camera far along the world) is
// no change. A back end that lays a text out from its map
// takes the map from that grid (onGrid), and one that puts a point on a whole pixel rounds it from
// it (pixelOf), so what the fingerprint sees as unchanged is drawn the same.
uint64_t fingerprint(const DrawList& list, std::vector<uint64_t>* itemPrints = nullptr);
constexpr float kPointSteps = 64.0f, kScaleSteps = 65536.0f;
inline float onGrid(float v, float steps = kPointSteps) { return std::round(v * steps) / steps; }
inline float pixelOf(float v) { return std::round(onGrid(v)); }
Affine2 onGrid(const Affine2& m);
// The same for one item of a list: what it draws and where.
uint64_t fingerprint(const DrawList& list, const DrawItem& item);

// Assembles a draw list. Draw sources add blocks; item helpers append geometry to the current item.
class DrawListBuilder {
public:
    DrawListBuilder(World& world, DrawList& out);

    World& world() const { return world_; }
    RenderSystem& render() const { return render_; }
    const Screen& screen() const { return list_.screen; }
    Camera* mainCamera() const { return main_; }
    DrawList& list() { return list_; }

    void addCameraBlock(const SortKey& key, std::function<void()> emit);
    void addOverlayBlock(int sortingOrder, std::function<void()> emit);

    // Starts an item; geometry helpers add to the last item started.
    DrawItem& begin(DrawKind kind, const Object* object);
    // Sets the item's stencil state from its material and mask depth. False: it draws nowhere (the
    // caller drops it with cancel()).
    bool applyStencil(DrawItem& item, int maskDepth);
    void cancel();  // drops the last item started and its geometry

    // Geometry in the item's local space, mapped through item.toScreen, coloured item.color.
    void quad(const Rect& local, const Rect& uv);  // uv: texture rect, v down; negative size flips
    // A 9-slice: border is left, bottom, right, top in local units, uvBorder the same in 0..1.
    void sliced(const Rect& local, glm::vec4 border, glm::vec4 uvBorder);
    // Part of a quad: method 0 horizontal, 1 vertical, 2 radial (a pie); origin as in FillOrigin
    // values (horizontal 0 left 1 right; vertical 0 bottom 1 top; radial 0 bottom 1 right 2 top
    // 3 left); amount 0..1.
    void filled(const Rect& local, int method, int origin, float amount, bool clockwise);
    int vertex(glm::vec2 local, glm::vec2 uv, Color color) {  // index relative to the item
        DrawItem& it = list_.items.back();
        list_.vertices.push_back({it.toScreen.apply(local), uv, color});
        return static_cast<int>(it.vertexCount++);
    }
    void triangle(int a, int b, int c) {
        list_.indices.insert(list_.indices.end(), {a, b, c});
        list_.items.back().indexCount += 3;
    }

    // Sorts the blocks and emits everything.
    void run();

private:
    void emitWorld();
    World& world_;
    RenderSystem& render_;
    DrawList& list_;
    Camera* main_;
    std::vector<DrawListScratch::Block>& camera_;
    std::vector<DrawListScratch::Overlay>& overlay_;
};

// Builds the list for the current state of the world (reusing out's storage).
void buildDrawList(World& world, DrawList& out);
DrawList buildDrawList(World& world);

}  // namespace engine
