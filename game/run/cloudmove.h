#pragma once
// Drifts its object left (and up or down) at a constant speed, along the object's own axes.
#include "engine/core/behaviour.h"

class cloudmove : public engine::Behaviour {
public:
    float moveSpeed_X = 1.0f;  // leftward, units per second
    float moveSpeed_Y = 0.0f;  // upward, units per second (negative: downward)

protected:
    void update() override;
};
