#include "game/frontend/BackKey.h"

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SettingPopup.h"

namespace {
constexpr int kGamePlayScene = 2;
}

void BackKey::update() {
    if (!input().keyDown(engine::Key::Escape)) return;
    if (ApplicationPopupManager* manager = ApplicationPopupManager::instance.get()) {
        if (engine::Object* popup = manager->currentPopupPrefab.get(); popup && popup->activeInHierarchy()) {
            if (auto* settings = popup->get<SettingPopup>()) {
                settings->OnClickClose();
                return;
            }
            if (auto* characters = popup->get<CharacterSelectionPopup>()) {
                characters->OnClickClose();
                return;
            }
        }
    }
    if (world().activeScene().buildIndex == kGamePlayScene)
        if (auto* menu = world().findFirst<ManuContoller>(true)) menu->HomeBtnFunc();
}
