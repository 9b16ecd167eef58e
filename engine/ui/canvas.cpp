/*
 * Turns a canvas's settings into a pixel scale, a rectangle centred on zero and a world-to-screen
 * map. The scale comes first, since rectOn divides the screen size by it; worldToScreen instead
 * depends on whether renderingCamera finds a usable camera. Enabling and disabling add and remove
 * the canvas in the UI system, while awake and destroy only mark that system dirty.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_system.h"

namespace engine {

Canvas::Canvas() : serial_(nextDrawSerial()) {}

float Canvas::scaleFactor(const Screen& screen) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0.0f ? constantScale_ : 1.0f;
    const glm::vec2 s = screen.size();
    const glm::vec2 ref(reference_.x > 0.0f ? reference_.x : 1280.0f, reference_.y > 0.0f ? reference_.y : 720.0f);
    const float m = std::clamp(match_, 0.0f, 1.0f);
    // Blending logarithms makes doubling and halving cancel out. For a 2560x720 screen, a 1280x720
    // reference and match 0.5, lw is 1 and lh is 0, so the scale is 2^0.5, about 1.41.
    const float lw = std::log2(s.x / ref.x), lh = std::log2(s.y / ref.y);
    return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::rectOn(const Screen& screen) const {
    const glm::vec2 size = screen.size() / scaleFactor(screen);
    return {-size * 0.5f, size};
}

Camera* Canvas::renderingCamera() const {
    if (mode_ != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* c = camera_.get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

Affine2 Canvas::worldToScreen(const Screen& screen) const {
    if (Camera* c = renderingCamera()) return c->worldToScreenMap(screen);
    // World y points up and screen y down, so y is negated and world y 0 lands on the bottom row,
    // at the screen's height.
    return {{1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, screen.size().y}};
}

bool Canvas::isRootCanvas() const {
    for (const Object* p = object().parent(); p; p = p->parent())
        if (p->get<Canvas>()) return false;
    return true;
}

void Canvas::awake() { UISystem::of(world()).markDirty(); }
void Canvas::onEnable() { UISystem::of(world()).add(*this); }
void Canvas::onDisable() { UISystem::of(world()).remove(*this); }
void Canvas::onDestroy() { UISystem::of(world()).markDirty(); }

void CanvasGroup::awake() {
    uiAwake_ = true;
    UISystem::of(world()).markDirty();
}
void CanvasGroup::onDestroy() {
    uiAwake_ = false;
    UISystem::of(world()).markDirty();
}

}  // namespace engine
