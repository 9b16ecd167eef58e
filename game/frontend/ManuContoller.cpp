/*
 * Connects the home menu's buttons to their actions and starts or leaves a run. The bottom-menu
 * actions go through Highlight, which marks the entry and then calls back to open the popup, link
 * or leaderboard. Listeners are added on enable and cleared on disable, so switching the object
 * off and on does not make a click act twice.
 */
#include "game/frontend/ManuContoller.h"

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/HomeUIAnimations.h"
#include "game/frontend/links.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"
#include "game/services/LeaderbordController.h"

namespace {
constexpr int kHomeScene = 1;
constexpr int kGamePlayScene = 2;

void showPopup(PopupType type) {
    if (ApplicationPopupManager* m = ApplicationPopupManager::instance.get())
        m->ShowPopup(type);
    else
        engine::Log::error("No popup manager is live; the popup is not opened.");
}
}  // namespace

void ManuContoller::onEnable() {
    if (engine::Button* b = btnSetting.get()) b->onClick().addListener([this] { OnClickSetting(); });
    // The order must match MenuOptions and the indexes 0 to 4 that these methods pass to
    // Highlight; each used slot of MenuOptions needs an entry here.
    void (ManuContoller::*const actions[])() = {&ManuContoller::OnClickSpinWheel,
                                                &ManuContoller::OnClickPlayerSelection, &ManuContoller::OnClickHome,
                                                &ManuContoller::OnClickHelp, &ManuContoller::OpenLeaderBoard};
    for (size_t i = 0; i < MenuOptions.size(); ++i)
        if (engine::Button* b = MenuOptions[i].get())
            b->onClick().addListener([this, action = actions[i]] { (this->*action)(); });
}

void ManuContoller::onDisable() {
    // Clears every listener of the button, including those that other code may have added.
    if (engine::Button* b = btnSetting.get()) b->onClick().removeAllListeners();
    for (const auto& option : MenuOptions)
        if (engine::Button* b = option.get()) b->onClick().removeAllListeners();
}

// Home is the entry highlighted when the screen opens.
void ManuContoller::start() { OnClickHome(); }

// Calls done on both paths, because the callers do their real work there; without that call a
// missing highlight would leave the buttons dead.
void ManuContoller::Highlight(int index, std::function<void(bool)> done) {
    if (HomeUIAnimations* anim = HomeUIAnimations::instance.get()) {
        anim->OnClickBottomMenuOptions(index, done);
        return;
    }
    // The menu still works without its highlight.
    engine::Log::error("No bottom-menu highlight is live; entry " + std::to_string(index) + " is not highlighted.");
    if (done) done(true);
}

void ManuContoller::OnClickSetting() { showPopup(PopupType::SETTING); }

void ManuContoller::OnClickSpinWheel() {
    Highlight(0, [](bool shown) {
        if (shown) showPopup(PopupType::SPIN_WHEEL);
    });
}

void ManuContoller::OnClickPlayerSelection() {
    Highlight(1, [](bool shown) {
        if (shown) showPopup(PopupType::PLAYER_SELECTION);
    });
}

void ManuContoller::OnClickHome() {
    Highlight(2, [](bool) {});
}

void ManuContoller::OnClickHelp() {
    // Highlight calls back before it returns, so capturing this does not outlive the click.
    Highlight(3, [this](bool shown) {
        if (shown) device().openUrl(HelpChatLink());
    });
}

void ManuContoller::OpenLeaderBoard() {
    Highlight(4, [this](bool shown) {
        if (shown) LeaderbordController::OpenLeaderBordScore(world());
    });
}

std::string ManuContoller::HelpChatLink() const {
    const frontend::GameSettings& s = frontend::GameSettingsHolder::of(world());
    // A phoneNumber set on this object takes precedence; when it is empty, the number from the
    // game settings is used.
    return frontend::helpChatLink(s.helpChatAddress, phoneNumber.empty() ? s.helpChatNumber : phoneNumber, message);
}

void ManuContoller::Playbuttonfunc() {
    world().loadScene(kGamePlayScene);
    // These flags belong to the classes, not to objects in a scene, so a scene load does not reset
    // them and the last run's game over would carry into the new one.
    Obstical::tabToStart = false;
    Collectoranddestroyer::isGameOver = false;
    // Counts runs started from here; going home does not change it.
    ++intertialAdsCounter;
}

// Clears the same run flags as Playbuttonfunc, so the home screen does not keep the state of the
// run just left. BackKey also calls this for the back key in the game-play scene.
void ManuContoller::HomeBtnFunc() {
    world().loadScene(kHomeScene);
    Obstical::tabToStart = false;
    Collectoranddestroyer::isGameOver = false;
}
