/*
 * Close marks a popup by adding this component, whose awake step blocks input, starts the shrink
 * and schedules the destruction for its end.
 */
#include "game/frontend/PopupClosing.h"

#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"

bool PopupClosing::Close(engine::Object& popup) {
    if (IsClosing(popup)) return false;
    popup.add<PopupClosing>();
    return true;
}

void PopupClosing::awake() {
    engine::Object& popup = object();
    engine::CanvasGroup* group = popup.get<engine::CanvasGroup>();
    if (!group) group = &popup.add<engine::CanvasGroup>();
    group->setBlocksRaycasts(false);
    engine::TransformTweens& tweens = engine::TransformTweens::of(world());
    // An opening tween may still be scaling this popup; ending it first keeps two tweens from
    // driving one scale.
    tweens.kill(popup.transform());
    tweens.scaleTo(popup.transform(), glm::vec3(0.6f, 0.6f, 1.0f), kShrink, engine::Ease::InBack);
    invoke("PopupClosed", kShrink, [this] { object().destroy(); });
}
