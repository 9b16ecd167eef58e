#pragma once
// Spins its object about the y axis without end, one full turn every 3 s.
#include "engine/core/behaviour.h"

class MikeBlinking : public engine::Behaviour {
protected:
    void start() override;
};
