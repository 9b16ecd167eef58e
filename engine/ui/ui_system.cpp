/*
 * Keeps a flat preorder list of nodes for each active root canvas and runs layout, raycasts,
 * pointer events, visual states and drawing over it. preUpdate lays out and sends presses and
 * clicks, postUpdate lays out again and shows the selectables' states, and collect lays out once
 * more and queues one draw block per canvas. Layout and raycasts begin with refreshTrees, because
 * the nodes hold raw pointers that are good only while the trees are current. Work arrays such as
 * rects_, scratch_ and hits_ are members reused between calls, so their old contents must not be
 * relied on.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"

namespace engine {

UISystem::UISystem(World& world) : world_(world) { RenderSystem::of(world).addSource(this); }

UISystem& UISystem::of(World& world) {
    if (auto* s = world.system<UISystem>()) return *s;
    return world.addSystem<UISystem>(world);
}

void UISystem::add(Canvas& c) {
    // Adding a canvas twice changes nothing and does not mark the trees dirty.
    for (auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.push_back(&c);
    dirty_ = true;
}

void UISystem::remove(Canvas& c) {
    // Also sweeps out references whose canvas is already gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
    dirty_ = true;
}

// --- the trees of the root canvases ---

// Only components whose awake ran are kept: their onDestroy marks the trees dirty before they are
// freed, so the raw pointers in the nodes never outlive them.
template <class T>
T* UISystem::awoken(T* c) {
    return c && c->uiAwake_ ? c : nullptr;
}

namespace {

// Walks the hierarchy below `o` in preorder. Objects destroyed this frame are still in it (and
// tested for alive() where used) until they are freed and leave their parent.
template <class F>
bool walk(Object& o, F&& visit) {
    // A visit that returns false ends the whole walk, not just this branch.
    if (!visit(o)) return false;
    for (Transform* c : o.transform().children())
        if (!walk(c->object(), visit)) return false;
    return true;
}
}  // namespace

bool UISystem::validate(Tree& t) const {
    Canvas* c = t.canvas.get();
    if (!c) return false;
    size_t i = 0;
    const auto& nodes = t.nodes;
    const bool same = walk(c->object(), [&](Object& o) { return i < nodes.size() && nodes[i++].object == &o; });
    return same && i == nodes.size();
}

// Flattens the hierarchy so that a subtree is the index range from a node up to its end. A root R
// with children A and C, where A has a child B, gives R, A, B, C at 0 to 3 with ends 4, 3, 3, 4:
// reaching C closes B and A at index 3, and the loop after the walk closes R and C at 4.
void UISystem::rebuild(Tree& t) {
    t.nodes.clear();
    Canvas* c = t.canvas.get();
    if (!c) return;
    std::vector<uint32_t> stack;  // open ancestors
    walk(c->object(), [&](Object& o) {
        const uint32_t index = static_cast<uint32_t>(t.nodes.size());
        // Close the ancestors that are not o's parent.
        while (!stack.empty() && t.nodes[stack.back()].object != o.parent()) {
            t.nodes[stack.back()].end = index;
            stack.pop_back();
        }
        Node n;
        n.object = &o;
        n.rect = awoken(o.get<UIRect>());
        n.graphic = awoken(o.get<Graphic>());
        n.group = awoken(o.get<CanvasGroup>());
        n.mask = awoken(o.get<Mask>());
        n.selectable = awoken(o.get<Selectable>());
        // The root is its own parent, so passes over the nodes must treat index 0 apart before
        // they read the parent's entry.
        n.parent = stack.empty() ? index : stack.back();
        n.end = index + 1;
        t.nodes.push_back(n);
        stack.push_back(index);
        return true;
    });
    for (uint32_t s : stack) t.nodes[s].end = static_cast<uint32_t>(t.nodes.size());
    t.targets.clear();
    // These flags let layout, raycast and refreshVisuals skip work that a tree has no components
    // for.
    t.hasGroupsOrMasks = t.hasMasks = t.hasSelectables = false;
    // Makes the next layout place every rectangle, even if the canvas kept its size.
    t.laidOut = false;
    for (uint32_t i = 0; i < t.nodes.size(); ++i) {
        const Node& n = t.nodes[i];
        if (n.graphic && n.rect) t.targets.push_back(i);
        if (n.group || n.mask) t.hasGroupsOrMasks = true;
        if (n.mask) t.hasMasks = true;
        if (n.selectable) t.hasSelectables = true;
    }
}

void UISystem::refreshTrees() {
    const uint64_t version = world_.hierarchyVersion();
    if (dirty_) {
        // Cleared before the rebuild, so a mark made from here on is kept for the next refresh.
        dirty_ = false;
        hierarchySeen_ = version;
        std::vector<Tree> old;
        old.swap(trees_);
        for (auto& r : canvases_) {
            Canvas* c = r.get();
            if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
            Tree t;
            t.canvas = c;
            rebuild(t);
            trees_.push_back(std::move(t));
        }
    } else if (hierarchySeen_ != version) {
        hierarchySeen_ = version;
        for (Tree& t : trees_)
            if (!validate(t)) rebuild(t);
    }
    // Back to front: camera canvases by their sort key, then overlays by sorting order.
    Camera* main = Camera::main(world_);
    const float camZ = main ? main->transform().position().z : 0.0f;
    const SortingLayers& layers = RenderSystem::of(world_).sortingLayers();
    // Camera canvases sort first, then overlays, then canvases that are gone. The camera key uses
    // the same values that collect hands to addCameraBlock; change both together, or raycasts and
    // drawing may disagree on which canvas is in front.
    auto key = [&](const Tree& t) {
        const Canvas* c = t.canvas.get();
        if (!c) return std::pair<int, SortKey>{2, SortKey{}};
        if (c->renderingCamera())
            return std::pair<int, SortKey>{
                0, SortKey{layers.orderOf(c->sortingLayerID()), c->sortingOrder(),
                           main ? c->transform().position().z - camZ : c->planeDistance(), c->serial()}};
        return std::pair<int, SortKey>{1, SortKey{0, c->sortingOrder(), 0.0f, c->serial()}};
    };
    auto before = [&](const Tree& a, const Tree& b) {
        const auto ka = key(a), kb = key(b);
        if (ka.first != kb.first) return ka.first < kb.first;
        return ka.second < kb.second;
    };
    // Usually already in order: stable_sort would allocate its buffer every frame.
    if (!std::is_sorted(trees_.begin(), trees_.end(), before)) std::stable_sort(trees_.begin(), trees_.end(), before);
}

// The search starts at the object itself, so a root canvas finds itself; nested canvases are
// passed over.
Canvas* UISystem::canvasOf(const Object& o) const {
    for (const Object* p = &o; p; p = p->parent())
        if (Canvas* c = p->get<Canvas>(); c && c->isRootCanvas()) return c;
    return nullptr;
}

// --- layout ---

void UISystem::place(Canvas& c) {
    const Screen& s = RenderSystem::of(world_).screen();
    // One canvas unit must cover k screen pixels. Under a camera that is k divided by its pixels
    // per world unit: with k 2 and 100 pixels per unit the scale is 0.02. An overlay uses pixels
    // as world units and sits at the middle of the screen, so 1920 by 1080 puts it at (960, 540).
    const float k = c.scaleFactor(s);
    glm::vec3 pos;
    float scale;
    if (Camera* cam = c.renderingCamera()) {
        const glm::vec3 cp = cam->transform().position();
        pos = {cp.x, cp.y, cp.z + c.planeDistance()};
        scale = k / cam->pixelsPerUnit(s);
    } else {
        pos = {s.size().x * 0.5f, s.size().y * 0.5f, 0.0f};
        scale = k;
    }
    Transform& t = c.transform();
    // Compared first, so a canvas that stays put writes nothing to its transform.
    if (t.localScale() != glm::vec3(scale)) t.setLocalScale(glm::vec3(scale));
    if (t.position() != pos) t.setPosition(pos);
}

// rects false: only the graphics' mask depths (masks may have been switched on or off).
void UISystem::layoutTree(Tree& t, bool rects) {
    Canvas* c = t.canvas.get();
    if (!c || t.nodes.empty()) return;
    const Rect canvasRect = c->rectOn(RenderSystem::of(world_).screen());
    if (rects) {
        t.laidOut = true;
        t.laidOutIn = canvasRect;
    }
    rects_.resize(t.nodes.size());
    depths_.resize(t.nodes.size());
    // Parents come before children in the list, so one forward pass finds the parent's rectangle
    // and depth already worked out.
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        const Node& n = t.nodes[i];
        UIRect* r = n.rect;
        int depth = 0;
        if (i == 0) {
            // The canvas object's rectangle is set directly and not through applyLayout, because
            // place owns its transform.
            if (r && r->alive()) r->rect_ = canvasRect;
            rects_[0] = canvasRect;
        } else {
            const Node& p = t.nodes[n.parent];
            const Rect parentRect =
                p.rect && p.rect->alive() ? rects_[n.parent] : (n.parent == 0 ? canvasRect : Rect{});
            if (r && !r->alive()) r = nullptr;
            if (r && rects) r->applyLayout(parentRect);
            rects_[i] = r ? r->rect() : Rect{};
            // Counts the active masks around a node, not the node's own: a mask at the top has
            // depth 0, its children 1, and the children of a second mask inside it 2.
            depth = depths_[n.parent] + (maskActive(p) ? 1 : 0);
        }
        depths_[i] = depth;
        if (Graphic* g = n.graphic; g && g->alive()) g->stencilDepth_ = depth;
    }
}

// A mask's shape is what its graphic draws, so a mask without an active graphic masks nothing and
// adds no depth.
bool UISystem::maskActive(const Node& n) {
    const Mask* m = n.mask;
    if (!m || !m->isActiveAndEnabled()) return false;
    const Graphic* g = n.graphic;
    return g && g->isActiveAndEnabled();
}

void UISystem::layout() {
    refreshTrees();
    for (Tree& t : trees_) {
        Canvas* c = t.canvas.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Done on every layout, since a camera can move without any change to the tree. Rectangles
        // are local to the canvas, so they are laid out again only for a fresh tree or a changed
        // canvas rectangle.
        place(*c);
        const Rect canvasRect = c->rectOn(RenderSystem::of(world_).screen());
        const bool rects = !t.laidOut || canvasRect.min != t.laidOutIn.min || canvasRect.size != t.laidOutIn.size;
        if (rects || t.hasMasks) layoutTree(t, rects);
    }
}

std::optional<glm::vec2> UISystem::toScreen(const Object& o, glm::vec2 local) {
    const Canvas* c = canvasOf(o);
    if (!c) return std::nullopt;
    // Takes the transforms as they stand; no layout runs first.
    const Affine2 m =
        c->worldToScreen(RenderSystem::of(world_).screen()) * Affine2::fromMatrix(o.transform().localToWorld());
    return m.apply(local);
}

// --- raycasts ---

void UISystem::raycast(glm::vec2 point, std::vector<UIHit>& out) {
    out.clear();
    // Brings the trees up to date and place below moves the canvases, but no rectangle is laid out
    // here: the test uses those already stored.
    refreshTrees();
    const Screen& screen = RenderSystem::of(world_).screen();
    for (auto ti = trees_.rbegin(); ti != trees_.rend(); ++ti) {
        Tree& t = *ti;
        Canvas* canvas = t.canvas.get();
        if (!canvas || !canvas->isActiveAndEnabled() || t.nodes.empty()) continue;
        place(*canvas);
        const Affine2 w2s = canvas->worldToScreen(screen);
        const size_t n = t.nodes.size();
        scratch_.resize(n);
        // Forward, only where groups or masks are: what stops raycasts, which masks hold the point.
        // (Shown or not is each object's activeInHierarchy, read when it is tested.)
        if (t.hasGroupsOrMasks) {
            for (size_t i = 0; i < n; ++i) {
                const Node& node = t.nodes[i];
                Scratch& s = scratch_[i];
                const Scratch* p = i == 0 ? nullptr : &scratch_[node.parent];
                // Passed down from the parent, so a group inside a blocked one cannot open it
                // again.
                s.blocked = p && p->blocked;
                if (const CanvasGroup* g = node.group; g && g->alive() && g->enabled() && !g->blocksRaycasts())
                    s.blocked = true;
                s.depth = p ? p->depth : 0;
                s.masked = p ? p->masked : false;  // false: inside every mask around it
                // Entries are reused between calls. insideSelf is written only when selfMask is
                // set, so it must not be read without checking selfMask.
                s.selfMask = false;
                // A mask acts on its children and not on itself, so its effect is added here, one
                // level down. Once masked is set it stays set for the whole subtree, even if a
                // deeper mask does hold the point.
                if (p && p->selfMask) {
                    ++s.depth;
                    if (!p->insideSelf) s.masked = true;
                }
                if (maskActive(node)) {
                    s.selfMask = true;
                    const auto inv = (w2s * Affine2::fromMatrix(node.object->transform().localToWorld())).inverse();
                    // A mask with no UIRect, or with a transform that has no inverse such as a
                    // zero scale, holds no point, so everything maskable below it counts as
                    // outside.
                    s.insideSelf = inv && node.rect && node.graphic->hitTest(inv->apply(point), node.rect->rect());
                }
            }
        }
        // Backward: front-most first.
        for (auto ti2 = t.targets.rbegin(); ti2 != t.targets.rend(); ++ti2) {
            const uint32_t i = *ti2;
            const Node& node = t.nodes[i];
            Graphic* g = node.graphic;
            const UIRect* rect = node.rect;
            // Geometry first: most elements miss, and this touches the least memory. The pointers
            // are valid even for objects destroyed this frame (see Node).
            const Affine2 m = w2s * Affine2::fromMatrix(node.object->transform().localToWorld());
            const auto inv = m.inverse();
            // An element scaled to zero has no inverse and cannot be hit.
            if (!inv) continue;
            const glm::vec2 local = inv->apply(point);
            if (!rect->rect().contains(local)) continue;
            if (!g->raycastTarget() || !g->isActiveAndEnabled() || !rect->alive()) continue;
            const Scratch s = t.hasGroupsOrMasks ? scratch_[i] : Scratch{};
            if (s.blocked || !g->hitTest(local, rect->rect())) continue;
            // The graphic's own material decides, with the depth set first so that it matches the
            // masks active now. The stencil value is taken as the depth inside every mask and one
            // less outside. At depth 1, a material that tests for equality with 1 is hit inside
            // the mask and missed outside, while one that tests for inequality is hit only
            // outside.
            if (s.depth > 0 && g->maskable()) {
                g->stencilDepth_ = s.depth;
                const MaterialRef mat = g->materialForRendering();
                const StencilComp comp = mat->stencilComp();
                const int ref = mat->stencilRef();
                const bool inOk = stencilPasses(comp, ref, s.depth);
                const bool outOk = stencilPasses(comp, ref, s.depth - 1);
                if (s.masked ? !outOk : !inOk) continue;
            }
            UIHit h;
            h.graphic = g;
            h.object = &g->object();
            h.canvas = canvas;
            const glm::mat4& lw = node.object->transform().localToWorld();
            // The local point lies in the plane z = 0, so the matrix's third column drops out.
            h.worldPosition = glm::vec3(lw[0]) * local.x + glm::vec3(lw[1]) * local.y + glm::vec3(lw[3]);
            h.screenPosition = point;
            out.push_back(h);
        }
    }
}

std::vector<UIHit> UISystem::raycast(glm::vec2 point) {
    std::vector<UIHit> out;
    raycast(point, out);
    return out;
}

bool UISystem::isPointerOverUI() {
    const uint64_t frame = world_.time().frameCount;
    // One raycast answers every call in a frame; preUpdate fills or resets this answer.
    if (pointerOverFrame_ != frame) {
        pointerOverFrame_ = frame;
        raycast(world_.input().pointerPosition(), hits_);
        pointerOver_ = !hits_.empty();
    }
    return pointerOver_;
}

bool UISystem::isPointerOverUI(glm::vec2 point) {
    // Overwrites hits_ but not pointerOver_, so the answer kept for the frame still holds.
    raycast(point, hits_);
    return !hits_.empty();
}

// --- pointer events ---

Selectable* UISystem::pressed() const { return pressed_.get(); }

namespace {
Selectable* handlerFor(Object* o) {
    for (; o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* s = dynamic_cast<Selectable*>(b.get()); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
}  // namespace

Selectable* UISystem::selectableAt(glm::vec2 screenPoint) {
    const std::vector<UIHit> hits = raycast(screenPoint);
    return hits.empty() ? nullptr : handlerFor(hits.front().object);
}

void UISystem::refreshVisuals() {
    Selectable* held = pressed_.get();
    for (Tree& t : trees_) {
        if (!t.hasSelectables) continue;
        allow_.resize(t.nodes.size());
        for (size_t i = 0; i < t.nodes.size(); ++i) {
            const Node& n = t.nodes[i];
            // The groups' answer is carried from parent to child in one pass, which spares each
            // selectable the climb that isInteractable makes.
            bool allow = i == 0 || allow_[n.parent];
            if (const CanvasGroup* g = n.group; g && g->alive() && g->enabled() && !g->interactable()) allow = false;
            allow_[i] = allow;
            // An inactive selectable keeps its last state until its onEnable refreshes it.
            if (Selectable* s = n.selectable; s && s->isActiveAndEnabled())
                s->applyVisual(allow && s->interactable(), s == held && pressedInside_);
        }
    }
}

void UISystem::preUpdate(World& world) {
    // Comes before the raycast, so the pointer is tested against the current layout.
    layout();
    Input& in = world.input();
    const bool pointerEvent = in.pointerDown() || in.pointerHeld() || in.pointerUp();
    // A virtual pointer event sends nothing to the UI: over stays null and no press or click is
    // made.
    const bool keyTap = in.pointerVirtual() && pointerEvent;
    Selectable* over = nullptr;
    // Stands for no frame, so isPointerOverUI casts again unless the branch below stores an
    // answer.
    pointerOverFrame_ = ~uint64_t(0);
    if (!keyTap && pointerEvent) {
        raycast(in.pointerPosition(), hits_);
        pointerOver_ = !hits_.empty();
        pointerOverFrame_ = world.time().frameCount;
        if (!hits_.empty()) over = handlerFor(hits_.front().object);
        // The press is handled before the release, so both falling in one frame still make a
        // click.
        if (in.pointerDown()) {
            pressed_ = over;
            if (over) over->pointerDown();
        }
        if (in.pointerUp()) {
            Selectable* s = pressed_.get();
            // Cleared before the callbacks, so pressed() is already null when click listeners run.
            pressed_.reset();
            if (s) {
                s->pointerUp();
                // Asked at the release, not the press: a button switched off while held does not
                // click.
                if (s == over && s->isActiveAndEnabled() && s->isInteractable()) s->pointerClick();
            }
        }
    }
    const bool wasInside = pressedInside_;
    pressedInside_ = pressed_ && pressed_.get() == over;
    // Without the pointer nothing pressed changed; what else changed is shown by postUpdate's.
    if (pointerEvent || wasInside != pressedInside_) refreshVisuals();
}

void UISystem::postUpdate(World&) {
    // Must come first: refreshVisuals walks the trees as they are and does not refresh them.
    layout();
    refreshVisuals();
}

// --- drawing ---

void UISystem::emitTree(DrawListBuilder& b, const Tree& t) {
    Canvas* canvas = t.canvas.get();
    if (!canvas) return;
    // Items are placed through their canvas: its map to the screen, then each node's local maps
    // down the tree. A canvas that follows a camera sits far out in the world; going through world
    // space would cancel large numbers and leave the items jittering by float noise as it moves.
    glm::mat4 canvasWorld = canvas->transform().localToWorld();
    Affine2 canvasToScreen;
    if (const Camera* cam = canvas->renderingCamera()) {
        // Makes the canvas position relative to the camera: with both at x 10000 the column holds
        // 0. The subtracted w is 0, so the matrix keeps its own w.
        canvasWorld[3] -= glm::vec4(cam->transform().position(), 0.0f);
        canvasToScreen = cam->viewToScreenMap(b.screen()) * Affine2::fromMatrix(canvasWorld);
    } else {
        canvasToScreen = canvas->worldToScreen(b.screen()) * Affine2::fromMatrix(canvasWorld);
    }
    std::vector<glm::mat4>& relative = relative_;
    relative.resize(t.nodes.size());
    std::vector<OpenMask>& open = openMasks_;
    open.clear();
    std::vector<float>& alpha = alphas_;
    alpha.assign(t.nodes.size(), 1.0f);
    // Ends the masks whose subtree lies wholly before upTo, innermost first, by repeating each
    // one's items as MaskEnd in reverse order. Items 4 and 5 (firstItem 4, endItem 6) are repeated
    // as 5, then 4.
    auto close = [&](uint32_t upTo) {
        while (!open.empty() && open.back().end <= upTo) {
            const OpenMask o = open.back();
            open.pop_back();
            for (size_t k = o.endItem; k-- > o.firstItem;) {
                // Copied by value, because begin adds to the same list and may move its items.
                const DrawItem src = b.list().items[k];
                DrawItem& e = b.begin(DrawKind::MaskEnd, src.object);
                // The new item's own offsets are saved, since copying src over it would point it
                // at the old vertices and indices.
                const uint32_t fv = e.firstVertex, fi = e.firstIndex;
                e = src;
                e.kind = DrawKind::MaskEnd;
                e.firstVertex = fv;
                e.firstIndex = fi;
                auto& verts = b.list().vertices;
                auto& idx = b.list().indices;
                for (uint32_t v = 0; v < src.vertexCount; ++v) verts.push_back(verts[src.firstVertex + v]);
                for (uint32_t x = 0; x < src.indexCount; ++x) idx.push_back(idx[src.firstIndex + x]);
            }
        }
    };
    int depth = 0;
    for (uint32_t i = 0; i < t.nodes.size(); ++i) {
        // Runs before the inactive check, so a mask ends on time even when the next node is
        // skipped. A mask at node 1 with end 3 covers node 2 and closes on reaching 3.
        close(i);
        depth = static_cast<int>(open.size());
        const Node& n = t.nodes[i];
        const Object* o = n.object;
        if (!o->alive() || !o->activeInHierarchy()) {
            // Skips the subtree: with end 3, i becomes 2 and the loop moves it to 3. The work
            // arrays are not filled for these nodes, which is fine because only their descendants
            // would read them.
            i = n.end - 1;
            continue;
        }
        // The root is the identity because canvasToScreen already holds the canvas's own
        // transform.
        relative[i] = i == 0 ? glm::mat4(1.0f) : relative[n.parent] * o->transform().localMatrix();
        float a = i == 0 ? 1.0f : alpha[n.parent];
        // Group alphas multiply down the tree: 0.5 inside 0.5 draws at 0.25.
        if (const CanvasGroup* g = n.group; g && g->alive() && g->enabled()) a *= std::clamp(g->alpha(), 0.0f, 1.0f);
        alpha[i] = a;
        Graphic* g = n.graphic;
        // Only this node draws nothing; its children are still visited with the alpha and matrix
        // stored above.
        if (!g || !g->alive() || !g->enabled()) continue;
        g->stencilDepth_ = depth;
        const glm::mat4& world = o->transform().localToWorld();
        const UIDrawContext ctx{canvasToScreen * Affine2::fromMatrix(relative[i]), &world, a, depth};
        if (!maskActive(n)) {
            g->emit(b, ctx);
            continue;
        }
        // The range is kept as indices, because the item list grows while the children are drawn.
        const size_t first = b.list().items.size();
        g->emit(b, ctx);
        const size_t last = b.list().items.size();
        const Mask* m = n.mask;
        for (size_t k = first; k < last; ++k) {
            DrawItem& it = b.list().items[k];
            it.kind = DrawKind::MaskBegin;
            // The depth that the mask's children are drawn at; the mask itself was emitted one
            // lower.
            it.maskDepth = depth + 1;
            it.showMaskGraphic = m->showMaskGraphic();
        }
        // Pushed even if the graphic emitted no items, so the children's depth agrees with
        // layoutTree.
        open.push_back({n.end, first, last});
    }
    // Masks whose subtree reaches the end of the list have an end that the loop never gets to, so
    // they are closed here.
    close(static_cast<uint32_t>(t.nodes.size()));
}

void UISystem::collect(DrawListBuilder& b) {
    // Picks up changes made since postUpdate before anything is queued.
    layout();
    Camera* main = b.mainCamera();
    const float camZ = main ? main->transform().position().z : 0.0f;
    const SortingLayers& layers = b.render().sortingLayers();
    for (const Tree& t : trees_) {
        Canvas* c = t.canvas.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        emitBuilder_ = &b;                                       // lives while the blocks are emitted
        // Holds a reference into trees_, so the trees must not be rebuilt or sorted until the
        // queued blocks have been emitted.
        auto emit = [this, &t] { emitTree(*emitBuilder_, t); };  // small enough to be kept in place
        if (c->renderingCamera()) {
            const float dist = main ? c->transform().position().z - camZ : c->planeDistance();
            b.addCameraBlock({layers.orderOf(c->sortingLayerID()), c->sortingOrder(), dist, c->serial()}, emit);
        } else {
            b.addOverlayBlock(c->sortingOrder(), emit);
        }
    }
}

}  // namespace engine
