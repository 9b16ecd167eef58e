/*
 * Gathers the sectors child by child and gives CircleLayout::Place two angles for each, the turn
 * in degrees and the position in radians.
 */
#include "game/wheel/SetTextPosition.h"

#include <vector>

#include "engine/core/object.h"
#include "game/wheel/CircleLayout.h"
#include "game/wheel/Sector.h"

namespace ZemkoFW {

void SetTextPosition::SetPostion() {
    std::vector<Sector*> sectors;
    for (engine::Transform* c : transform().children()) c->object().getAllInChildren(sectors);
    transform().setLocalPosition({0, 0, 0});
    if (sectors.empty()) return;
    const float step = 360.0f / float(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
        // With 8 sectors the step is 45 degrees: sector 0 gets 90, sector 1 gets 45, sector 2 gets
        // 0.
        const float theta = 90.0f - step * float(i);
        // dy / dist is arc length over radius, so an angle in radians; a zero radius adds nothing.
        const float at = theta * CircleLayout::kDegToRad + (dist != 0.0f ? dy / dist : 0.0f);
        CircleLayout::Place(transform(), sectors[i]->transform(), theta, at, dist);
    }
}

}  // namespace ZemkoFW
