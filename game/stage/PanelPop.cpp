#include "game/stage/PanelPop.h"

#include "engine/tween/transform_tweens.h"

void PanelPop::onEnable() {
    engine::Object* p = panel.get();
    if (!p) return;
    p->transform().setLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
    engine::TransformTweens::of(world()).scaleTo(p->transform(), glm::vec3(1.0f), 0.3f, engine::Ease::OutBack);
}
