#pragma once
// A burst of coin copies that jump out of this object and fall under gravity, each destroyed when
// its lifetime is over.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace Zemko {

class CoinProcAnim : public engine::Behaviour {
public:
    // Scene settings.
    float gravity = 9.8f;
    float lifeTime = 4.0f;            // seconds each copy flies
    glm::vec3 V01{1.0f, 2.0f, 0.0f};  // corners of the box of start velocities
    glm::vec3 V02{1.0f, 2.0f, 0.0f};
    std::vector<engine::Template> coinPrefab;  // copy i is made from template i modulo the count
    float maxDelay = 1.0f;                     // each copy waits 0..maxDelay seconds before it moves
    int coinsCount = 5;
    float radius = 1.0f;  // copies start within this square around the object
    float coinScale = 1.0f;
    bool autoJump = false;  // jump by itself, autoJumpdelay seconds after the start
    float autoJumpdelay = 0.0f;

    // Makes the copies and starts their jumps (nothing without templates).
    void Jump();
    void Move() {}

protected:
    void start() override;

private:
    engine::Routine AutoJump();
    engine::Routine JumpC(engine::Ref<engine::Object> t, float delay, float duration);
};

}  // namespace Zemko
