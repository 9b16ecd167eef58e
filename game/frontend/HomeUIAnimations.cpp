/*
 * Moves the bottom menu's highlight and, by watching the popup overlay each frame, returns it to
 * home after a popup closes. A click restarts the scale tweens of the entries, records the choice
 * and then calls the callback, which may open the popup that update waits for.
 */
#include "game/frontend/HomeUIAnimations.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/graphic.h"
#include "game/frontend/ApplicationPopupManager.h"

engine::Ref<HomeUIAnimations> HomeUIAnimations::instance;

void HomeUIAnimations::awake() {
    if (!instance) instance = this;
}

void HomeUIAnimations::OnClickBottomMenuOptions(int index, const std::function<void(bool)>& IsAnimationDone) {
    engine::TransformTweens& tweens = engine::TransformTweens::of(world());
    for (size_t i = 0; i < bottomMenu.size(); ++i) {
        engine::Object* entry = bottomMenu[i].get();
        if (!entry) continue;
        engine::Image* highlight = entry->get<engine::Image>();
        // A growing tween still running would otherwise outlast the shrink and leave the entry large.
        tweens.kill(entry->transform());
        if (static_cast<int>(i) == index) {
            engine::Log::info("Index Inside " + std::to_string(index));
            if (highlight) highlight->setEnabled(true);
            tweens.scaleTo(entry->transform(), glm::vec3(1.1f), 0.2f, engine::Ease::InBounce);
        } else {
            if (highlight) highlight->setEnabled(false);
            tweens.scaleTo(entry->transform(), glm::vec3(1.0f), 0.1f);
        }
    }
    highlighted_ = index;
    // Reset before the callback runs: until update has seen the overlay up for this choice, a
    // hidden overlay does not count as a closed popup.
    popupSeen_ = false;
    if (IsAnimationDone) IsAnimationDone(true);
}

void HomeUIAnimations::update() {
    if (highlighted_ != 0 && highlighted_ != 1) return;  // the entries that open popups
    const ApplicationPopupManager* popups = ApplicationPopupManager::instance.get();
    const engine::Object* overlay = popups ? popups->img_Overlay.get() : nullptr;
    // Without a manager or an overlay there is no way to tell that the popup closed, so the
    // highlight stays where it is.
    if (!overlay) return;
    if (overlay->activeInHierarchy()) {
        popupSeen_ = true;
    } else if (popupSeen_) {
        // This sets highlighted_ to kHomeEntry, so the check at the top stops further polling
        // until entry 0 or 1 is chosen again.
        OnClickBottomMenuOptions(kHomeEntry, nullptr);
    }
}
