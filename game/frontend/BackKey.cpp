/*
 * Turns one Escape press into at most one action by asking the screens from the top down: open
 * popup, instruction panel, the scene's BackHandler, then the way home from the game-play scene.
 * back returns at the first one that acts, and update takes the key only then.
 */
#include "game/frontend/BackKey.h"

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/BackHandler.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "game/frontend/FooterHandler.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/PopupClosing.h"
#include "game/frontend/SettingPopup.h"

namespace {
constexpr int kGamePlayScene = 2;

// The top-most screen that answers the back key, and what it does; false when none did.
bool back(engine::World& world) {
    if (ApplicationPopupManager* manager = ApplicationPopupManager::instance.get()) {
        // A popup that is already closing no longer counts as open, so a second press during its
        // closing does not close it twice.
        if (engine::Object* popup = manager->currentPopupPrefab.get();
            popup && popup->activeInHierarchy() && !PopupClosing::IsClosing(*popup)) {
            if (auto* settings = popup->get<SettingPopup>()) {
                settings->OnClickClose();
                return true;
            }
            if (auto* characters = popup->get<CharacterSelectionPopup>()) {
                characters->OnClickClose();
                return true;
            }
        }
    }
    // Returns from inside the loop, so one press hides one panel even if several footers exist.
    for (FooterHandler* footer : world.findAll<FooterHandler>())
        if (engine::Object* panel = footer->gameInstructionPanel.get(); panel && panel->activeInHierarchy()) {
            footer->OnClickBackButton();
            return true;
        }
    // A handler that returns false has declined, and the search goes on to the game-play default
    // below.
    if (BackHandler* handler = world.findFirst<BackHandler>(); handler && handler->isActiveAndEnabled())
        if (handler->OnBack()) return true;
    if (world.activeScene().buildIndex == kGamePlayScene)
        if (auto* menu = world.findFirst<ManuContoller>(true)) {
            menu->HomeBtnFunc();
            return true;
        }
    return false;
}
}  // namespace

void BackKey::update() {
    // A press that a screen above (the services' screens) took is not seen here.
    if (!input().keyDown(engine::Key::Escape)) return;
    // An unanswered press is left in the input, still visible to whatever else reads the key.
    if (back(world())) input().takeKey(engine::Key::Escape);
}
