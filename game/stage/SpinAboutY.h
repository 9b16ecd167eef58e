#pragma once
// Turns its object about y at a steady rate (degrees per second): a flat sprite squashes to a
// line and comes back mirrored.
#include "engine/core/behaviour.h"

class SpinAboutY : public engine::Behaviour {
public:
    explicit SpinAboutY(float degreesPerSecond) : speed_(degreesPerSecond) {}

protected:
    void update() override;

private:
    float speed_;
};
