#pragma once
// Lays the lamps out on the rim: every shown transform below this object, at equal steps round a
// circle of radius dist (world units) about it, the first half a step clockwise from the top, each
// turned to its angle.
#include "engine/core/behaviour.h"

namespace ZemkoFW {

class LampsPositions : public engine::Behaviour {
public:
    float dist = 7.0f;

    void SetPostion();
};

}  // namespace ZemkoFW
