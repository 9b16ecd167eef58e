/*
 * Refits the rectangle each frame, so it follows a parent that changes size.
 */
#include "game/stage/CoverParent.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/rect.h"

void CoverParent::fit() {
    engine::UIRect* r = object().get<engine::UIRect>();
    if (!r || pixels_.x <= 0 || pixels_.y <= 0) return;
    const engine::Rect p = r->parentRect();
    // The larger ratio covers both sides: 100x50 in 200x200 gives 4, so 400x200.
    const float k = std::max(p.size.x / pixels_.x, p.size.y / pixels_.y);
    const glm::vec2 want = pixels_ * k;
    if (glm::any(glm::greaterThan(glm::abs(want - r->size()), glm::vec2(0.01f)))) r->setSize(want);
}
