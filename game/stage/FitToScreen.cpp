/*
 * Picks the reference by orientation each frame, then the side that decides the scale.
 */
#include "game/stage/FitToScreen.h"

#include "engine/core/object.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"

void FitToScreen::fit() {
    engine::Canvas* c = object().get<engine::Canvas>();
    if (!c) return;
    const engine::Screen& s = engine::RenderSystem::of(world()).screen();
    const glm::vec2 ref = s.height > s.width ? portraitReference : reference;
    // Compares proportions without dividing: 2400x1080 against 1280x720 gives 1728000 > 1382400,
    // so height decides.
    const bool wide = float(s.width) * ref.y > float(s.height) * ref.x;
    c->setReferenceResolution(ref);
    c->setMatchWidthOrHeight(wide ? 1.0f : 0.0f);
}
