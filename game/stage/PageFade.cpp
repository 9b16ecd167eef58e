/*
 * Copies the picture's alpha to the CanvasGroup whenever the two differ; awake makes sure there is
 * a group to receive it.
 */
#include "game/stage/PageFade.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

void PageFade::awake() {
    if (!object().get<engine::CanvasGroup>()) object().add<engine::CanvasGroup>();
}

void PageFade::update() {
    const engine::Image* image = object().get<engine::Image>();
    engine::CanvasGroup* group = object().get<engine::CanvasGroup>();
    if (image && group && group->alpha() != image->color().a) group->setAlpha(image->color().a);
}
