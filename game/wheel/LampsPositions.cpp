/*
 * Gathers the shown transforms depth first, then has CircleLayout::Place spread them evenly and
 * make them direct children of this object.
 */
#include "game/wheel/LampsPositions.h"

#include <cmath>
#include <vector>

#include "engine/core/object.h"
#include "game/wheel/CircleLayout.h"

namespace ZemkoFW {
namespace {

void shownBelow(engine::Transform& t, std::vector<engine::Transform*>& out) {
    // A hidden transform is skipped together with everything below it.
    for (engine::Transform* c : t.children())
        if (c->object().alive() && c->object().activeSelf()) {
            out.push_back(c);
            shownBelow(*c, out);
        }
}

}  // namespace

void LampsPositions::SetPostion() {
    std::vector<engine::Transform*> items;
    // Gathered in full first, because Place changes the parents this walk follows.
    shownBelow(transform(), items);
    transform().setLocalPosition({0, 0, 0});
    if (items.empty()) return;
    const float step = 360.0f / float(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Four items give a step of 90 and angles of 45, -45, -135 and -225, clockwise from the
        // top.
        const float theta = 90.0f - step / 2.0f - step * float(i);
        CircleLayout::Place(transform(), *items[i], theta, theta * CircleLayout::kDegToRad, dist);
    }
}

}  // namespace ZemkoFW
