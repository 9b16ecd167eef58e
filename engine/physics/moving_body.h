#pragma once
// Makes the colliders on its object and below it moving: they meet still colliders and other
// moving ones. It is moved by setting its transform (nothing here applies velocity or gravity);
// the physics follows at the next step. It never falls asleep, so it reports contacts however
// long it stood still.
#include "engine/core/behaviour.h"

namespace engine {

class MovingBody : public Behaviour {
protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
