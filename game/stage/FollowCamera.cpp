/*
 * Copies the camera's x plus an offset, leaving the object's other coordinates alone.
 */
#include "game/stage/FollowCamera.h"

#include "engine/core/object.h"

void FollowCamera::follow() {
    const engine::Camera* c = camera.get();
    if (!c) return;
    const float x = c->transform().position().x + offset - (fromLeftEdge ? halfView(*c) : 0.0f);
    if (transform().position().x != x) transform().setPositionX(x);
}
