/*
 * Wires the popup's controls to their handlers while it is enabled and keeps the three switches in
 * step with the preference store. Each switch handler has two paths: with true it shows the stored
 * value, and with false it flips that value, shows the new picture and hands the value to the
 * sound manager, which stores it. Without a live manager the handler writes the preference itself,
 * so the choice is kept. Closing hides the overlay and leaves the shrink and the destruction to
 * PopupClosing.
 */
#include "game/frontend/SettingPopup.h"

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/transform_tweens.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/PopupClosing.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/links.h"
#include "game/services/LeaderbordController.h"

namespace {
constexpr const char* kMusic = "IsMusicOn";
constexpr const char* kSound = "IsSoundOn";
constexpr const char* kVibration = "IsVibrationOn";
constexpr int kClickClip = 0;
constexpr int kNoClip = -1;

// Sets the picture on the toggle's image; an unset toggle, or a target that is not an image, is
// left alone.
void showSprite(const engine::Ref<engine::Toggle>& toggle, const std::string& sprite) {
    engine::Toggle* t = toggle.get();
    if (!t) return;
    // Before the toggle's own creation step its target is not filled in yet: the graphic beside it.
    engine::Graphic* target = t->targetGraphic() ? t->targetGraphic() : t->object().get<engine::Graphic>();
    if (auto* image = dynamic_cast<engine::Image*>(target)) image->setSprite(sprite);
}

SoundManager* soundManager() {
    SoundManager* s = SoundManager::instance.get();
    if (!s) engine::Log::error("No sound manager is live; the switch is stored but not applied.");
    return s;
}

// Only 1 counts as on, so 1 becomes 0 and every other value, such as 0 or 7, becomes 1.
int flipped(int stored) { return stored == 1 ? 0 : 1; }
}  // namespace

void SettingPopup::onEnable() {
    // The toggle's own new value is ignored; passing false makes each change a flip of the stored
    // preference.
    if (engine::Toggle* t = musicToggle.get())
        t->onValueChanged().addListener([this](bool) { OnClickMusicToggle(false); });
    if (engine::Toggle* t = soundToggle.get())
        t->onValueChanged().addListener([this](bool) { OnClickSoundToggle(false); });
    if (engine::Toggle* t = vibrationToggle.get())
        t->onValueChanged().addListener([this](bool) { OnClickVibrationToggle(false); });
    if (engine::Button* b = btnYoutube.get()) b->onClick().addListener([this] { OnClickYoutube(); });
    if (engine::Button* b = btnFacebook.get()) b->onClick().addListener([this] { OnClickFacebook(); });
    if (engine::Button* b = btnLeaderBoard.get()) b->onClick().addListener([this] { OnClickLeaderBoard(); });
    if (engine::Button* b = btnRateUs.get()) b->onClick().addListener([this] { OnClickRateUs(); });
    // Paints the switches from the store on each enable, since the template's pictures may not
    // match it; true keeps these calls from flipping anything.
    OnClickMusicToggle(true);
    OnClickSoundToggle(true);
    OnClickVibrationToggle(true);
}

void SettingPopup::onDisable() {
    // onEnable adds the listeners anew each time; left in place, a second enable would make one
    // tap flip a switch twice and so change nothing. This also drops listeners added to these
    // controls elsewhere.
    for (const auto* toggle : {&musicToggle, &soundToggle, &vibrationToggle})
        if (engine::Toggle* t = toggle->get()) t->onValueChanged().removeAllListeners();
    for (const auto* button : {&btnYoutube, &btnFacebook, &btnLeaderBoard, &btnRateUs})
        if (engine::Button* b = button->get()) b->onClick().removeAllListeners();
}

void SettingPopup::start() {
    startRoutine(UIAnimation());
    if (engine::Text* t = buildVersionTxt.get()) t->setText("Version : " + device().version());
}

void SettingPopup::OnClickMusicToggle(bool isSettingPanelActive) {
    engine::PrefStore& p = prefs();
    if (isSettingPanelActive) {
        const int stored = p.getInt(kMusic);
        showSprite(musicToggle, stored == 1 ? musicToggleOnSprite : musicToggleOffSprite);
        if (SoundManager* s = soundManager()) s->CheckMusicOnOff(stored, true);
        return;
    }
    const int value = flipped(p.getInt(kMusic));
    showSprite(musicToggle, value == 1 ? musicToggleOnSprite : musicToggleOffSprite);
    if (SoundManager* s = soundManager()) {
        s->CheckMusicOnOff(value, false);
        // The click follows the stored sound switch, so changing the music is silent while sound
        // is off; passing that same value back leaves the switch unchanged.
        s->CheckSoundOnOff(kClickClip, p.getInt(kSound), false);
    } else {
        p.setInt(kMusic, value);
    }
}

void SettingPopup::OnClickSoundToggle(bool isSettingPanelActive) {
    engine::PrefStore& p = prefs();
    if (isSettingPanelActive) {
        showSprite(soundToggle, p.getInt(kSound) == 1 ? soundToggleOnSprite : soundToggleOffSprite);
        return;
    }
    const int value = flipped(p.getInt(kSound));
    showSprite(soundToggle, value == 1 ? soundToggleOnSprite : soundToggleOffSprite);
    // Turning sound on passes clip 0, so the click confirms it; turning it off passes -1 and
    // nothing plays.
    if (SoundManager* s = soundManager())
        s->CheckSoundOnOff(value == 1 ? kClickClip : kNoClip, value, false);
    else
        p.setInt(kSound, value);
}

void SettingPopup::OnClickVibrationToggle(bool isSettingPanelActive) {
    engine::PrefStore& p = prefs();
    if (isSettingPanelActive) {
        const int stored = p.getInt(kVibration);
        showSprite(vibrationToggle, stored == 1 ? vibrationToggleOnSprite : vibrationToggleOffSprite);
        if (SoundManager* s = soundManager()) s->CheckVibrationOnOff(stored, true);
        return;
    }
    const int value = flipped(p.getInt(kVibration));
    showSprite(vibrationToggle, value == 1 ? vibrationToggleOnSprite : vibrationToggleOffSprite);
    if (SoundManager* s = soundManager()) {
        // The manager stores the value before testing it, so turning vibration on buzzes once and
        // turning it off does not.
        s->CheckVibrationOnOff(value, false);
        s->CheckSoundOnOff(kClickClip, p.getInt(kSound), false);
    } else {
        p.setInt(kVibration, value);
    }
}

void SettingPopup::OnClickFacebook() { device().openUrl(frontend::GameSettingsHolder::of(world()).facebookAddress); }

void SettingPopup::OnClickYoutube() { device().openUrl(frontend::GameSettingsHolder::of(world()).youtubeAddress); }

void SettingPopup::OnClickRateUs() {
    const frontend::GameSettings& s = frontend::GameSettingsHolder::of(world());
    device().openUrl(frontend::storeListingLink(s.storeAddress, s.packageId));
}

void SettingPopup::OnClickLeaderBoard() { LeaderbordController::OpenLeaderBordScore(world()); }

// The tween runs on its own for 0.3 seconds while the routine ends after one frame, so the
// routine's end does not mean the popup is at full size.
engine::Routine SettingPopup::UIAnimation() {
    engine::TransformTweens::of(world()).scaleTo(transform(), glm::vec3(1.0f), 0.3f, engine::Ease::InOutBounce);
    co_await engine::WaitNextFrame{};
}

void SettingPopup::OnClickClose() {
    // The overlay goes at once, not after the shrink; a missing manager or overlay does not stop
    // the popup from closing.
    if (ApplicationPopupManager* m = ApplicationPopupManager::instance.get())
        if (engine::Object* overlay = m->img_Overlay.get()) overlay->setActive(false);
    PopupClosing::Close(object());  // shrinks away, then is destroyed
}
