/*
 * Derives half the view's width from the camera's orthographic size and the screen's aspect ratio.
 */
#include "game/stage/ViewReader.h"

#include "engine/render/render_system.h"

float ViewReader::halfViewWidth(const engine::Camera& camera, const engine::Screen& screen) {
    const glm::vec2 s = screen.size();
    return camera.orthographicSize() * s.x / s.y;
}

// halfView dereferences screen_, so a subclass that overrides awake must still call this one.
void ViewReader::awake() { screen_ = &engine::RenderSystem::of(world()).screen(); }
