#pragma once
// The UI's part of the frame: layout, raycasts, pointer events to buttons and toggles, and the
// canvases' blocks of the draw list.
//
// preUpdate: lays out every canvas, then reads the primary pointer of engine::Input (presses that
// come from keys, pointerVirtual, are ignored): a press goes to the Selectable hit (see
// selectable.h), a release clicks it when it is released over the same one. Only a frame with the
// pointer down, held or released casts a ray (and refreshes the buttons' transitions for it).
// postUpdate lays out again and refreshes the transitions, so the frame is drawn as the updates
// left it.
//
// Layout: a canvas is laid out again when its tree changed (objects or UI components came, went
// or moved in the hierarchy) or its rectangle did (screen size, scaling settings); a rectangle's
// setters lay out their own object and what is below it at once, and a move of the transform is
// read as a move of anchoredPosition. So a frame in which nothing changed lays out nothing.
//
// raycast(point): every graphic under a screen point whose raycastTarget is on, that is active and
// enabled, not under a CanvasGroup that stops raycasts and not cut away by a mask, front-most
// first (the reverse of draw order: overlay canvases before camera canvases, later siblings and
// children before their parents), each with the point where it was hit in world space.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/render/geometry.h"
#include "engine/render/render_system.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class Mask;
class Selectable;
class UIRect;

struct UIHit {
    Graphic* graphic = nullptr;
    Object* object = nullptr;
    Canvas* canvas = nullptr;
    glm::vec3 worldPosition{0.0f};  // on the graphic's plane
    glm::vec2 screenPosition{0.0f};
};

class UISystem : public System, public DrawSource {
public:
    explicit UISystem(World& world);
    // The world's UI system, added when missing.
    static UISystem& of(World& world);

    std::vector<UIHit> raycast(glm::vec2 screenPoint);
    void raycast(glm::vec2 screenPoint, std::vector<UIHit>& out);  // clears out first
    // Whether a raycast target lies under the primary pointer: as of this frame's preUpdate when
    // the pointer was down, held or released in it, else as of the first ask in the frame.
    bool isPointerOverUI();
    bool isPointerOverUI(glm::vec2 screenPoint);
    // The Selectable the pointer is holding down, if any.
    Selectable* pressed() const;
    // The Selectable a press at a screen point goes to (the nearest active one at or above the
    // front-most graphic there), or null.
    Selectable* selectableAt(glm::vec2 screenPoint);

    // Brings every canvas's placement and every rectangle up to date.
    void layout();
    // The screen point of a point of an object's own space, through the canvas above it (null
    // when the object is not under a root canvas).
    std::optional<glm::vec2> toScreen(const Object& o, glm::vec2 local);
    // The root canvas an object is under, or null.
    Canvas* canvasOf(const Object& o) const;

    // Registration from the components.
    void add(Canvas& c);
    void remove(Canvas& c);
    void markDirty() { dirty_ = true; }

    void preUpdate(World& world) override;
    void postUpdate(World& world) override;
    void collect(DrawListBuilder& builder) override;

private:
    // One object under a root canvas, in hierarchy order (preorder). The pointers stay valid until
    // the next rebuild: the tree is rebuilt when the hierarchy differs (validate) and after any UI
    // component that it holds is destroyed (their onDestroy marks the trees dirty).
    struct Node {
        Object* object;
        UIRect* rect;
        Graphic* graphic;
        CanvasGroup* group;
        Mask* mask;
        Selectable* selectable;
        uint32_t parent;  // index of the parent node (itself for the root)
        uint32_t end;     // one past the last node of its subtree
    };
    struct Tree {
        Ref<Canvas> canvas;
        std::vector<Node> nodes;
        std::vector<uint32_t> targets;  // nodes with a graphic and a rectangle, in order
        bool hasGroupsOrMasks = false;
        bool hasMasks = false;
        bool hasSelectables = false;
        bool laidOut = false;  // since the last rebuild, in laidOutIn
        Rect laidOutIn;        // the canvas rectangle of the last layout
    };
    struct Scratch {
        bool blocked = false;     // under a group that stops raycasts
        bool masked = false;      // the point is outside one of the masks around it
        bool selfMask = false;    // it is an active mask
        bool insideSelf = false;  // the point is inside its own mask shape
        int depth = 0;            // masks around it
    };

    bool validate(Tree& t) const;
    void rebuild(Tree& t);
    void refreshTrees();  // rebuilds what changed, in draw order
    void place(Canvas& c);
    void layoutTree(Tree& t, bool rects);
    static bool maskActive(const Node& n);
    template <class T>
    static T* awoken(T* c);
    void emitTree(DrawListBuilder& b, const Tree& t);
    void refreshVisuals();

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Tree> trees_;  // root canvases, back to front
    std::vector<Scratch> scratch_;
    std::vector<Rect> rects_;
    std::vector<int> depths_;
    std::vector<char> allow_;
    std::vector<UIHit> hits_;
    struct OpenMask {
        uint32_t end;
        size_t firstItem, endItem;
    };
    std::vector<OpenMask> openMasks_;  // emitTree's, reused
    std::vector<float> alphas_;
    std::vector<glm::mat4> relative_;  // emitTree's: each node's map into its canvas's space
    DrawListBuilder* emitBuilder_ = nullptr;
    Ref<Selectable> pressed_;
    bool dirty_ = true;
    uint64_t hierarchySeen_ = 0;  // the world's hierarchy version the trees were checked at
    bool pointerOver_ = false;
    uint64_t pointerOverFrame_ = ~uint64_t(0);  // the frame pointerOver_ was worked out in (~0: none)
    bool pressedInside_ = false;
};

}  // namespace engine
