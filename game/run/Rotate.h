#pragma once
// Turns its object about the y axis at 100 degrees per second.
#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"

class Rotate : public engine::Behaviour {
public:
    glm::vec3 angle{0.0f};  // the angles written every frame, degrees; y keeps growing

protected:
    void start() override;
    void update() override;
};
