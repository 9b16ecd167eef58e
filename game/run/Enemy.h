#pragma once
// A chaser that was never finished: it has its settings but does nothing.
#include "engine/core/behaviour.h"

class Enemy : public engine::Behaviour {
public:
    engine::Ref<engine::Object> Player;  // the target
    int MoveSpeed = 4;
    int MaxDist = 10;
    int MinDist = 5;

protected:
    void update() override {}
};
