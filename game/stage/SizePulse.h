#pragma once
// Grows and shrinks a UI rectangle between two sizes, smoothly, once per period (its children
// keep their sizes).
#include <glm/vec2.hpp>

#include "engine/core/behaviour.h"

class SizePulse : public engine::Behaviour {
public:
    SizePulse(glm::vec2 low, glm::vec2 high, float period) : low_(low), high_(high), period_(period) {}

protected:
    void update() override;

private:
    glm::vec2 low_, high_;
    float period_;
    float t_ = 0.0f;
};
