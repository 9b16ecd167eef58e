#pragma once
// The home screen's menu controller: the settings button and the five bottom-menu buttons (spin
// wheel, character selection, home, help, leaderboard), the two scene actions that start a run and
// return home, and the count of play actions since the last interstitial advertisement was shown.
#include <array>
#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/selectable.h"

class ManuContoller : public engine::Behaviour {
public:
    // Play actions since the last interstitial was shown; lives as long as the process, never stored.
    static inline int intertialAdsCounter = 0;

    // Scene settings.
    engine::Ref<engine::Button> btnSetting;
    // 0 spin wheel, 1 character selection, 2 home, 3 help, 4 leaderboard.
    std::array<engine::Ref<engine::Button>, 5> MenuOptions;
    // The help chat's contact, digits only in international form; empty: the number in the game's
    // settings.
    std::string phoneNumber;
    // The chat's opening text.
    std::string message = "Hello, I would like more information about your services.";

    // Opens the settings popup; the bottom-menu highlight stays where it is.
    void OnClickSetting();
    // Each highlights its bottom-menu entry, then opens what it stands for.
    void OnClickSpinWheel();
    void OnClickPlayerSelection();
    void OnClickHome();  // highlights only
    void OnClickHelp();
    void OpenLeaderBoard();

    // Starts a run: loads the game-play scene, clears the run-state flags, counts the play action.
    void Playbuttonfunc();
    // Returns home: loads the home screen and clears the run-state flags.
    void HomeBtnFunc();

    // The help chat's address for the current number and message.
    std::string HelpChatLink() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    void Highlight(int index, std::function<void(bool)> done);
};
