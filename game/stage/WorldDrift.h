#pragma once
// Moves a world object along x at a steady speed (units per second) and brings it back in from
// the left once it has passed x 8.5: the demo scene's clouds, over a fixed 17-unit span.
#include "engine/core/behaviour.h"

class WorldDrift : public engine::Behaviour {
public:
    explicit WorldDrift(float speed) : speed_(speed) {}

protected:
    void update() override;

private:
    float speed_;
};
