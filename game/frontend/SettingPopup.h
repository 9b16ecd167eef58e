#pragma once
// The settings popup: the sound manager's three switches as toggles with on and off pictures, the
// version line, the maker's Facebook and YouTube pages, the store listing and the leaderboard. It
// grows into view when it opens and destroys itself when closed.
//
// The switches live only in the preference keys "IsMusicOn", "IsSoundOn" and "IsVibrationOn"
// (exactly 1 is on); a toggle shows its switch by the sprite of the image on its target graphic,
// and its own on/off value is never read.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

class SettingPopup : public engine::Behaviour {
public:
    // Template settings.
    engine::Ref<engine::Toggle> musicToggle;
    engine::Ref<engine::Toggle> soundToggle;
    engine::Ref<engine::Toggle> vibrationToggle;
    std::string musicToggleOnSprite, musicToggleOffSprite;
    std::string soundToggleOnSprite, soundToggleOffSprite;
    std::string vibrationToggleOnSprite, vibrationToggleOffSprite;
    engine::Ref<engine::Text> buildVersionTxt;
    engine::Ref<engine::Button> btnYoutube;
    engine::Ref<engine::Button> btnFacebook;
    engine::Ref<engine::Button> btnLeaderBoard;
    engine::Ref<engine::Button> btnRateUs;

    // isSettingPanelActive true: the popup opens, show and apply the stored value (no click, no
    // vibration). False: the toggle was pressed, flip the stored value.
    void OnClickMusicToggle(bool isSettingPanelActive);
    void OnClickSoundToggle(bool isSettingPanelActive);
    void OnClickVibrationToggle(bool isSettingPanelActive);

    void OnClickFacebook();
    void OnClickYoutube();
    void OnClickRateUs();
    void OnClickLeaderBoard();

    // Grows the popup to full size.
    engine::Routine UIAnimation();
    // Hides the popup manager's overlay and destroys the popup.
    void OnClickClose();

protected:
    void onEnable() override;
    void start() override;
    void onDisable() override;
};
