/*
 * Moves its rectangle by speed times the frame time and wraps it past the right edge.
 */
#include "game/stage/CanvasDrift.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/rect.h"

void CanvasDrift::update() {
    engine::UIRect* r = object().get<engine::UIRect>();
    if (!r) return;
    glm::vec2 p = r->anchoredPosition();
    // With a parent 1280 wide and a width of 200, the wrap comes at 840.
    const float edge = r->parentRect().size.x * 0.5f + r->width();
    p.x += speed_ * time().deltaTime;
    if (p.x > edge) p.x = -edge;
    r->setAnchoredPosition(p);
}
