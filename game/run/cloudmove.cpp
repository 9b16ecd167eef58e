/*
 * Scales both speeds by the frame time, then turns the step by the object's rotation.
 */
#include "game/run/cloudmove.h"

#include "engine/core/time.h"

void cloudmove::update() {
    const float dt = time().deltaTime;
    const glm::vec3 step(-moveSpeed_X * dt, moveSpeed_Y * dt, 0.0f);
    transform().setPosition(transform().position() + transform().rotation() * step);
}
