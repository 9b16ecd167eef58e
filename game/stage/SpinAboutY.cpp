/*
 * Advances the local y angle by speed times frame time, with fmod keeping it within one turn.
 */
#include "game/stage/SpinAboutY.h"

#include <cmath>

#include "engine/core/time.h"

void SpinAboutY::update() {
    glm::vec3 e = transform().localEulerAngles();
    e.y = std::fmod(e.y + speed_ * time().deltaTime, 360.0f);
    transform().setLocalEulerAngles(e);
}
