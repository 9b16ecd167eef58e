/*
 * Each frame moves the face with the button's held state and sets its opacity from whether the
 * button can be pressed.
 */
#include "game/stage/ButtonFace.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

void ButtonFace::update() {
    engine::Selectable* b = button.get();
    engine::UIRect* f = face.get();
    if (!b || !f) return;
    const bool interactable = b->isInteractable();
    const glm::vec2 at{0.0f, b->isHeld() && interactable ? -kPressDrop : 0.0f};
    if (f->anchoredPosition() != at) f->setAnchoredPosition(at);
    const float alpha = interactable ? 1.0f : kDisabledFace;
    // The tint is written to the graphics under the face only when the opacity changes, sparing
    // the search each frame.
    if (alpha == shownAlpha_) return;
    shownAlpha_ = alpha;
    std::vector<engine::Graphic*> graphics;
    f->object().getAllInChildren(graphics, true);
    for (engine::Graphic* g : graphics) g->setTint(engine::Color::white().withAlpha(alpha));
}
