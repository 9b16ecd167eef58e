/*
 * Converts between world units and screen pixels for a flat view, and keeps the camera registered
 * with its world's RenderSystem while it is enabled, which is where main() looks for it. The
 * conversions scale by pixelsPerUnit and negate y, because world y runs up and screen y runs down.
 */
#include "engine/render/camera.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

Camera* Camera::main(World& world) {
    for (Camera* c : RenderSystem::of(world).cameras())
        if (c->isActiveAndEnabled() && c->isMain()) return c;
    return nullptr;
}

float Camera::pixelsPerUnit(const Screen& screen) const {
    // The floor keeps a zero, negative or not-a-number size from dividing by zero or turning the
    // view over. With size 5 on a screen 720 pixels high, one unit is 720 / (2 * 5) = 72 pixels.
    const float size = orthographicSize_ > 1e-6f ? orthographicSize_ : 1e-6f;
    return screen.size().y / (2.0f * size);
}

glm::vec3 Camera::screenToWorld(glm::vec3 p, const Screen& screen) const {
    const glm::vec2 s = screen.size();
    const float ppu = pixelsPerUnit(screen);
    const glm::vec3 cam = transform().position();
    return {cam.x + (p.x - s.x * 0.5f) / ppu, cam.y - (p.y - s.y * 0.5f) / ppu, cam.z + p.z};
}

glm::vec3 Camera::worldToScreen(glm::vec3 w, const Screen& screen) const {
    const glm::vec2 s = screen.size();
    const float ppu = pixelsPerUnit(screen);
    const glm::vec3 cam = transform().position();
    return {s.x * 0.5f + (w.x - cam.x) * ppu, s.y * 0.5f - (w.y - cam.y) * ppu, w.z - cam.z};
}

glm::vec3 Camera::screenToWorld(glm::vec3 p) const { return screenToWorld(p, RenderSystem::of(world()).screen()); }
glm::vec3 Camera::worldToScreen(glm::vec3 w) const { return worldToScreen(w, RenderSystem::of(world()).screen()); }

Affine2 Camera::worldToScreenMap(const Screen& screen) const {
    const glm::vec2 s = screen.size();
    const float ppu = pixelsPerUnit(screen);
    const glm::vec3 cam = transform().position();
    // worldToScreen multiplied out, with the camera's position folded into the origin; change both
    // together.
    return {{ppu, 0.0f}, {0.0f, -ppu}, {s.x * 0.5f - cam.x * ppu, s.y * 0.5f + cam.y * ppu}};
}

Affine2 Camera::viewToScreenMap(const Screen& screen) const {
    const glm::vec2 s = screen.size();
    const float ppu = pixelsPerUnit(screen);
    return {{ppu, 0.0f}, {0.0f, -ppu}, {s.x * 0.5f, s.y * 0.5f}};
}

void Camera::onEnable() { RenderSystem::of(world()).add(*this); }
void Camera::onDisable() { RenderSystem::of(world()).remove(*this); }

}  // namespace engine
