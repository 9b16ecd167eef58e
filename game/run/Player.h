#pragma once
// On the runner: picks up the coins it touches.
#include "engine/core/behaviour.h"

class Player : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
};
