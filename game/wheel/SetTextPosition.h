#pragma once
// Lays the sectors' texts out on the reel: every Sector below this object at equal steps round a
// circle of radius dist (world units), sector 0 straight above the centre and the rest clockwise,
// each turned to its angle and moved dy world units along the circle. This is the layout the wheel
// controller's angle arithmetic expects.
#include "engine/core/behaviour.h"

namespace ZemkoFW {

class SetTextPosition : public engine::Behaviour {
public:
    float dist = 2.5f;
    float dy = 0.0f;

    void SetPostion();
};

}  // namespace ZemkoFW
