/*
 * Computes each UI rectangle from its parent's rectangle and writes the resulting position to the
 * transform. Setters store a value and call refresh, which lays out this object and then
 * everything below it, parents before children. The rectangle is kept in the object's own space
 * with the pivot at the origin. Since other code may also move the transform, written_ remembers
 * the last position the layout wrote, and any difference is taken into anchoredPosition_.
 */
#include "engine/ui/rect.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
void layoutChildren(Object& o, const Rect& r);
}  // namespace

void UIRect::setAnchorMin(glm::vec2 a) {
    anchorMin_ = a;
    refresh();
}
void UIRect::setAnchorMax(glm::vec2 a) {
    anchorMax_ = a;
    refresh();
}
void UIRect::setAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    refresh();
}
void UIRect::setPivot(glm::vec2 p) {
    pivot_ = p;
    refresh();
}
glm::vec2 UIRect::anchoredPosition() const {
    if (!wrote_) return anchoredPosition_;
    const glm::vec3& lp = transform().localPosition();
    if (lp.x == written_.x && lp.y == written_.y) return anchoredPosition_;
    // Adds a move of the transform that the layout has not yet taken in, so the caller sees where
    // the object really is. A stored x of 10, written at 50 and moved to 53, reads as 13.
    return anchoredPosition_ + (glm::vec2(lp.x, lp.y) - written_);
}

void UIRect::setAnchoredPosition(glm::vec2 p) {
    if (!alive()) {
        // Before the object is alive the value is only stored; the refresh in awake applies it.
        anchoredPosition_ = p;
        return;
    }
    // The new position replaces any move of the transform; the size stays, and with it the layout
    // of everything below (unless the parent's rectangle changed since the last layout).
    const glm::vec3& lp = transform().localPosition();
    // Treats the current position as the layout's own, so applyLayout finds no outside move to add
    // to p.
    written_ = {lp.x, lp.y};
    anchoredPosition_ = p;
    const Rect before = rect_;
    layoutIn(parentRect());
    if (rect_.min != before.min || rect_.size != before.size) layoutChildren(object(), rect_);
}
void UIRect::setSizeDelta(glm::vec2 s) {
    sizeDelta_ = s;
    refresh();
}
void UIRect::stretch() {
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    sizeDelta_ = {0.0f, 0.0f};
    // This first pass takes any outside move of the transform into anchoredPosition_. Zeroing the
    // position without it would let the second pass add that move back.
    refresh();
    anchoredPosition_ = {0.0f, 0.0f};
    refresh();
}

void UIRect::setSize(glm::vec2 size) {
    const Rect p = parentRect();
    // The anchors supply part of the size and sizeDelta_ the rest. In a parent 400 wide with
    // anchors 0 and 1, a width of 300 stores -100.
    sizeDelta_ = size - p.size * (anchorMax_ - anchorMin_);
    refresh();
}
void UIRect::setWidth(float w) { setSize({w, height()}); }
void UIRect::setHeight(float h) { setSize({width(), h}); }

std::array<glm::vec3, 4> UIRect::worldCorners() const {
    const Transform& t = transform();
    const glm::vec2 lo = rect_.min, hi = rect_.max();
    // The order is lower left, upper left, upper right, lower right, the same as in screenCorners.
    return {t.transformPoint({lo.x, lo.y, 0.0f}), t.transformPoint({lo.x, hi.y, 0.0f}),
            t.transformPoint({hi.x, hi.y, 0.0f}), t.transformPoint({hi.x, lo.y, 0.0f})};
}

std::optional<std::array<glm::vec2, 4>> UIRect::screenCorners() const {
    UISystem& ui = UISystem::of(world());
    const glm::vec2 lo = rect_.min, hi = rect_.max();
    std::array<glm::vec2, 4> out;
    const glm::vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) {
        auto p = ui.toScreen(object(), local[i]);
        // One corner that cannot be mapped makes the whole result empty, so callers never get a
        // partial set.
        if (!p) return std::nullopt;
        out[size_t(i)] = *p;
    }
    return out;
}

namespace {
Canvas* rootCanvasOn(const Object& o) {
    Canvas* c = o.get<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

// Lays out everything below `o`, whose rectangle (in its own space) is `r` (empty when it has none).
void layoutChildren(Object& o, const Rect& r) {
    for (Transform* ct : o.transform().children()) {
        Object& c = ct->object();
        if (!c.alive()) continue;
        if (UIRect* cr = c.get<UIRect>()) {
            // Must come before the recursion, which passes the child's new rectangle on as the
            // parent's.
            cr->layoutIn(r);
            layoutChildren(c, cr->rect());
        } else {
            // An object without a UIRect passes on an empty rectangle, so all anchors below it
            // fall on its origin.
            layoutChildren(c, Rect{});
        }
    }
}
}  // namespace

Rect UIRect::parentRect() const {
    const Object* p = object().parent();
    if (!p) return Rect{};
    // A UIRect on the parent wins over a canvas there; the canvas is asked only when the parent
    // has none.
    if (const UIRect* r = p->get<UIRect>()) return r->rect();
    if (const Canvas* c = rootCanvasOn(*p)) return c->rectOn(RenderSystem::of(world()).screen());
    return Rect{};
}

void UIRect::layoutIn(const Rect& p) {
    if (const Canvas* c = rootCanvasOn(object())) {
        // A root canvas's own rectangle is the screen; its placement is the UI system's.
        rect_ = c->rectOn(RenderSystem::of(world()).screen());
        return;
    }
    applyLayout(p);
}

void UIRect::applyLayout(const Rect& p) {
    Transform& t = transform();
    const glm::vec3 lp = t.localPosition();
    // Takes in a move made since the last layout, so animated or scripted motion survives. The
    // first layout skips this, as written_ means nothing yet.
    if (wrote_ && (lp.x != written_.x || lp.y != written_.y)) anchoredPosition_ += glm::vec2(lp.x, lp.y) - written_;
    // In a parent spanning -200 to 200, anchors 0 and 1 with sizeDelta -100 give a width of 300.
    // With pivot 0.5 and anchored position 10, the object sits at x 10 and its rectangle runs from
    // -150 to 150.
    const glm::vec2 aMin = p.min + anchorMin_ * p.size;
    const glm::vec2 aMax = p.min + anchorMax_ * p.size;
    const glm::vec2 size = (aMax - aMin) + sizeDelta_;
    const glm::vec2 at = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    rect_ = {-pivot_ * size, size};
    // Writes only on a change and keeps z, which the layout does not control.
    if (!wrote_ || lp.x != at.x || lp.y != at.y) t.setLocalPosition({at.x, at.y, lp.z});
    written_ = at;
    wrote_ = true;
}

void UIRect::refresh() {
    // While the object is not alive, setters only store their values.
    if (!alive()) return;
    layoutIn(parentRect());
    layoutChildren(object(), rect_);
}

void UIRect::awake() {
    uiAwake_ = true;
    // Applies whatever was set before awake, and lays out the children against the new rectangle.
    refresh();
    UISystem::of(world()).markDirty();
}

void UIRect::onDestroy() {
    uiAwake_ = false;
    UISystem::of(world()).markDirty();
}

}  // namespace engine
