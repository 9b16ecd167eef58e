/*
 * Runs the character popup from opening to closing: onEnable wires the close button and the pager,
 * start shows model 0 and grows the popup, and page clicks swap the model through
 * ShowCaseCharacter. Clicks arrive at a static handler that finds the popup through the manager's
 * currentPopupPrefab, so the manager must name this popup for them to work.
 */
#include "game/frontend/CharacterSelectionPopup.h"

#include <string>

#include "engine/core/log.h"
#include "engine/tween/transform_tweens.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/PopupClosing.h"

namespace {
const glm::vec3 kShowcasePosition{-0.5f, -33.3f, 0.0f};
}

void CharacterSelectionPopup::onEnable() {
    if (engine::Button* b = btnClose.get()) b->onClick().addListener([this] { OnClickClose(); });
    if (engine::Pager* pager = pagedRect.get()) {
        pageClickedHandler_ = pager->pageClicked().add(&CharacterSelectionPopup::OnPagePreviewClicked);
        subscribedPager_ = pager;
    }
}

void CharacterSelectionPopup::onDisable() {
    if (engine::Button* b = btnClose.get()) b->onClick().removeAllListeners();
    // Uses the pager remembered at subscription, so the handler is removed from the right one even
    // if pagedRect has been changed since.
    if (engine::Pager* pager = subscribedPager_.get()) pager->pageClicked().remove(pageClickedHandler_);
    subscribedPager_.reset();
    pageClickedHandler_ = 0;
}

void CharacterSelectionPopup::start() {
    ShowCaseCharacter(0);
    startRoutine(UIAnimation());
}

void CharacterSelectionPopup::OnPagePreviewClicked(int page) {
    ApplicationPopupManager* manager = ApplicationPopupManager::instance.get();
    if (!manager) return;
    engine::Object* popup = manager->currentPopupPrefab.get();
    if (!popup) return;
    // The pager's pages are taken as counting from 1 and the models from 0: page 3 shows model 2.
    if (auto* selection = popup->get<CharacterSelectionPopup>()) selection->ShowCaseCharacter(page - 1);
}

void CharacterSelectionPopup::ShowCaseCharacter(int index) {
    // The old model goes before the index is checked, so a bad index or an empty slot leaves the
    // popup with no model at all.
    if (engine::Object* shown = showcasecharacter.get()) shown->destroy();
    showcasecharacter.reset();
    if (index < 0 || index >= static_cast<int>(showcaseCharacter.size()) ||
        !showcaseCharacter[static_cast<size_t>(index)]) {
        engine::Log::error("The character selection popup has no showcase model " + std::to_string(index) + ".");
        return;
    }
    engine::Object* holder = characterParent.get();
    if (!holder) {
        engine::Log::error("The character selection popup has no holder for its showcase model.");
        return;
    }
    engine::Object* copy = world().instantiate(showcaseCharacter[static_cast<size_t>(index)], holder,
                                               transform().position(), transform().eulerAngles());
    if (!copy) return;
    // Replaces the position passed to instantiate with a fixed offset inside the holder; the
    // popup's rotation, also passed there, is kept.
    copy->transform().setLocalPosition(kShowcasePosition);
    copy->setActive(true);
    showcasecharacter = copy;
}

engine::Routine CharacterSelectionPopup::UIAnimation() {
    // The tween runs on its own for 0.3 seconds while the routine waits just one frame, so the
    // routine's end does not mean the popup is at full size.
    engine::TransformTweens::of(world()).scaleTo(transform(), glm::vec3(1.0f), 0.3f, engine::Ease::InOutBounce);
    co_await engine::WaitNextFrame{};
}

void CharacterSelectionPopup::OnClickClose() {
    if (ApplicationPopupManager* m = ApplicationPopupManager::instance.get())
        if (engine::Object* overlay = m->img_Overlay.get()) overlay->setActive(false);
    PopupClosing::Close(object());  // shrinks away, then is destroyed
}
