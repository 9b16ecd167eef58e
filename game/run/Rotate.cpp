/*
 * Accumulates its own angle, overwriting rotations set elsewhere after start.
 */
#include "game/run/Rotate.h"

#include "engine/core/time.h"

void Rotate::start() { angle = transform().eulerAngles(); }

void Rotate::update() {
    angle.y += 100.0f * time().deltaTime;
    transform().setEulerAngles(angle);
}
