#pragma once
// On every spike: a touch of the runner starts the death sequence.
#include "engine/core/behaviour.h"

class Pipe : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
};
