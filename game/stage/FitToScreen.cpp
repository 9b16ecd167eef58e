#include "game/stage/FitToScreen.h"

#include "engine/core/object.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"

void FitToScreen::fit() {
    engine::Canvas* c = object().get<engine::Canvas>();
    if (!c) return;
    const engine::Screen& s = engine::RenderSystem::of(world()).screen();
    const bool wide = float(s.width) * reference.y > float(s.height) * reference.x;
    c->setMatchWidthOrHeight(wide ? 1.0f : 0.0f);
}
