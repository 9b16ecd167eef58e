/*
 * On enable, starts the panel's growth and switches off its interactable buttons, remembering them
 * in held_. A named timer, or disabling the object, switches those buttons back on.
 */
#include "game/stage/PanelPop.h"

#include "engine/tween/transform_tweens.h"

namespace {
constexpr const char* kLiveTimer = "PanelPopButtonsLive";
}

void PanelPop::onEnable() {
    engine::Object* p = panel.get();
    if (!p) return;
    p->transform().setLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
    engine::TransformTweens::of(world()).scaleTo(p->transform(), glm::vec3(1.0f), kEntrance, engine::Ease::OutBack);

    release();  // shown again before the last entrance ended
    std::vector<engine::Selectable*> buttons;
    p->getAllInChildren(buttons, true);
    // Buttons that are already non-interactable are not held, so release does not enable one that
    // was off for another reason.
    for (engine::Selectable* b : buttons)
        if (b->interactable()) {
            b->setInteractable(false);
            held_.emplace_back(b);
        }
    if (!held_.empty()) invoke(kLiveTimer, buttonsLiveAfter, [this] { release(); });
}

void PanelPop::onDisable() {
    cancelInvoke(kLiveTimer);
    release();
}

void PanelPop::release() {
    for (const auto& ref : held_)
        if (engine::Selectable* b = ref.get()) b->setInteractable(true);
    held_.clear();
}
