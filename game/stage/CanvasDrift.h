#pragma once
// Drifts a UI rectangle to the right across its parent at a steady speed (canvas units per
// second) and brings it back in from the left once it has left on the right: the home screen's
// clouds.
#include "engine/core/behaviour.h"

class CanvasDrift : public engine::Behaviour {
public:
    explicit CanvasDrift(float speed) : speed_(speed) {}

protected:
    void update() override;

private:
    float speed_;
};
