/*
 * Gathers the live descendants depth first into one list, then spaces that list over a full
 * circle, so the step depends on how many were found.
 */
#include "game/kit/ArrangeChilds.h"

#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace Zemko {
namespace {

void collect(engine::Transform& t, std::vector<engine::Transform*>& out) {
    for (engine::Transform* c : t.children()) {
        // A dead object is skipped together with everything below it.
        if (!c->object().alive()) continue;
        out.push_back(c);
        collect(*c, out);
    }
}

}  // namespace

void ArrangeChilds::PolarArray() {
    std::vector<engine::Transform*> arranged;
    collect(transform(), arranged);
    if (arranged.empty()) return;
    const float step = 360.0f / static_cast<float>(arranged.size());
    for (size_t i = 0; i < arranged.size(); ++i) {
        // With four entries and startAngle 0 the angles are 90, 0, -90 and -180 degrees.
        const float theta = startAngle + 90.0f - step * static_cast<float>(i);
        const float rad = theta * 0.017453292f;
        arranged[i]->setLocalPosition({std::cos(rad) * dist, std::sin(rad) * dist, 0.0f});
        arranged[i]->setLocalEulerAngles({0.0f, 0.0f, theta});
    }
    for (engine::Transform* t : arranged) engine::Log::info(t->object().name());
}

}  // namespace Zemko
