#pragma once
// The placing step the lamp and text layouts share: a transform below a centre moved onto a circle
// about the centre's world position, turned to an angle and made a child of the centre.
#include "engine/core/transform.h"

namespace ZemkoFW {

class CircleLayout {
public:
    static constexpr float kDegToRad = 3.14159265f / 180.0f;
    // At `atRadians` on the circle of radius `dist` (world units), turned to (0, 0, turnDegrees).
    static void Place(engine::Transform& centre, engine::Transform& item, float turnDegrees, float atRadians,
                      float dist);
};

}  // namespace ZemkoFW
