#pragma once
// Turns the coins and the XP pickups of its segment only while the segment is in view or near it
// (within a unit of either edge): a turn costs a world rotation a frame, and most of the course is
// off the screen. `width` is the segment's, from its object's x.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "game/run/MikeBlinking.h"
#include "game/run/Rotate.h"

class SpinWhileSeen : public engine::Behaviour {
public:
    float width = 0.0f;
    std::vector<engine::Ref<Rotate>> spins;
    std::vector<engine::Ref<MikeBlinking>> xpSpins;

protected:
    void start() override;
    void update() override;

private:
    static constexpr float kSeenMargin = 1.0f;
    void apply(bool on);
    bool seen_ = false;
    const engine::Screen* screen_ = nullptr;
    engine::Ref<engine::Camera> camera_;
};
