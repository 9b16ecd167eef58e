/*
 * Detaches the item, sets its position and angle in world space, then parents it to the centre, so
 * the centre's own rotation does not alter the angle asked for.
 */
#include "game/wheel/CircleLayout.h"

#include <cmath>

namespace ZemkoFW {

void CircleLayout::Place(engine::Transform& centre, engine::Transform& item, float turnDegrees, float atRadians,
                         float dist) {
    item.setParent(nullptr, true);
    item.setPosition(centre.position() + glm::vec3(std::cos(atRadians) * dist, std::sin(atRadians) * dist, 0.0f));
    item.setEulerAngles({0.0f, 0.0f, turnDegrees});
    item.setParent(&centre, true);
}

}  // namespace ZemkoFW
