/*
 * Finds an object by name or path and works out its pixel position. With a UI system, layout runs
 * first and an object under a canvas is mapped through it; otherwise the main camera projects the
 * object's position.
 */
#include "engine/ui/locate.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"

namespace engine {

Object* findShown(World& world, const std::string& name) {
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return world.find(name);
    // Only the first slash splits the name, so "A/B/C" looks for "B/C" below "A".
    Object* root = world.find(std::string_view(name).substr(0, slash));
    Object* o = root ? root->findChild(std::string_view(name).substr(slash + 1)) : nullptr;
    return o && o->activeInHierarchy() ? o : nullptr;
}

std::optional<glm::vec2> locateOnScreen(World& world, const std::string& name) {
    Object* o = findShown(world, name);
    if (!o) return std::nullopt;
    if (UISystem* ui = world.system<UISystem>()) {
        // Must come before toScreen and the rectangle read below, or both could use positions from
        // before the latest changes.
        ui->layout();
        if (ui->canvasOf(*o)) {
            const UIRect* r = o->get<UIRect>();
            return ui->toScreen(*o, r ? r->rect().center() : glm::vec2(0.0f));
        }
    }
    Camera* cam = Camera::main(world);
    if (!cam) return std::nullopt;
    const glm::vec3 p = cam->worldToScreen(o->transform().position());
    return glm::vec2(p.x, p.y);
}

}  // namespace engine
