/*
 * Shifts the object's local x each frame and wraps it at the right end.
 */
#include "game/stage/WorldDrift.h"

#include "engine/core/time.h"

void WorldDrift::update() {
    glm::vec3 p = transform().localPosition();
    p.x += speed_ * time().deltaTime;
    // Subtracting the span keeps the overshoot: 8.6 becomes -8.4.
    if (p.x > 8.5f) p.x -= 17.0f;
    transform().setLocalPosition(p);
}
