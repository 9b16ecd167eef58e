#pragma once
// The prize wheel of the spin-wheel popup. A spin turns the reel to the sector drawn at random on
// the frame before it (every sector equally likely) in three tween phases: a short swing back, the
// main turn of whole extra turns plus the way to the target, and the overshoot taken back. Then the
// sector's coins go into the purse and the save file, its effects play and the events report it.
//
// Spins are gated by a window of adInterval (24 hours) from the end of the last spin: one free spin
// ("IsSpined"), and up to two more earned by watching a rewarded advertisement ("PlayedAdsCounter");
// while the free spin is used, a countdown shows the time to the next one. The time of the last spin
// is kept under "LastAdTime" in the form SpinTime writes.
//
// While a spin runs, neither spin button does anything; a reward spins once the advertisement has
// left the screen and no other spin runs. Closing the popup during a spin still pays out the sector it was heading to,
// and closing it before a reward's spin pays a sector drawn then. A reward is owed (OwedPrizes) from
// its arrival until its prize is in the save file, so that a spin cut short by the app being killed
// is paid at the next start.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/render/animation.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_event.h"
#include "game/kit/EaseAnim.h"
#include "game/kit/SceneButton.h"
#include "game/kit/SimpleTween.h"
#include "game/kit/TweenSeq.h"
#include "game/wheel/ArrowBeviour.h"
#include "game/wheel/LampsController.h"
#include "game/wheel/LampsFlash.h"
#include "game/wheel/Sector.h"
#include "game/wheel/SpinDir.h"

namespace engine {
class PrefStore;
class WallClock;
}  // namespace engine

namespace services {
class RewardedAd;
}

namespace ZemkoFW {

class WheelController : public engine::Behaviour {
public:
    // Template settings.
    engine::Ref<engine::Object> Reel;  // turns about its local z axis
    engine::Ref<engine::Animator> pointerAnimator;
    engine::Ref<LampsController> lampsController;
    engine::Ref<Zemko::SceneButton> spinButton;
    engine::Ref<Zemko::SceneButton> adsButton;
    engine::Ref<Zemko::SceneButton> closeButton;
    engine::Ref<ArrowBeviour> arrowBeviour;
    engine::Template winSectorPrefab;  // a win effect, copied under winSectorParent after a spin
    engine::Ref<engine::Object> winSectorParent;
    engine::Ref<engine::Object> outer;  // the wheel's frame, grown by the open animation
    float inRotTime = 0.2f;
    float inRotAngle = 5.0f;
    float mainRotTime = 1.0f;
    Zemko::EaseAnim mainRotEase = Zemko::EaseAnim::EaseLinear;
    float outRotTime = 0.2f;
    float outRotAngle = 5.0f;
    float spinStartDelay = 0.0f;
    int spinSpeedMultiplier = 1;  // whole extra turns
    SpinDir spinDir = SpinDir::Counter;
    LampsFlash lampsFlashAtStart = LampsFlash::Random;
    LampsFlash lampsFlashDuringSpin = LampsFlash::Sequence;
    LampsFlash lampsFlashEnd = LampsFlash::All;
    int arrowBlinkCount = 2;
    engine::AudioClip spinSound;  // looped while the reel turns
    engine::UIEvent<> resultEvent;
    bool simulate = false;  // every spin stops on simPos
    int simPos = 0;
    bool debug = false;
    engine::Ref<engine::WorldText> countdownText;
    std::function<void(int coins, bool isBigWin)> SpinResultEvent;
    std::function<void()> CloseButtonClickEvent;
    std::string lastAdTimeKey = "LastAdTime";
    std::string playedAdsCounter = "PlayedAdsCounter";
    std::string IsSpined = "IsSpined";
    int64_t adInterval = 24 * 3600;  // seconds

    // The free spin (the spin button): marks the window's free spin used and spins.
    void StartSpin();
    // A spin; done follows once its result has been handled. Ignored while a spin runs.
    void StartSpin(std::function<void()> done);
    // The advert spin (the advert button): a rewarded advertisement, and a spin for its reward.
    void ShowVideoAds();
    // Closes the popup (paying out a spin under way at once); it shrinks away, then is destroyed.
    void OnClickClose();
    // Shrinking away after a close: it takes no spin and no advertisement.
    bool Closing() const;
    // Stops everything at once.
    void CancelSpin();
    // Removes the current win effect.
    void CancelSectorWin();
    // Coins and big-win flag of the sector under the pointer (0 and false without one).
    int GetWin(bool& isBigWin) const;
    // The open animation.
    void UIAnimation();

    Sector* WinSector() const { return winSector_.get(); }
    bool Spinning() const { return tS.has_value(); }
    int CurrSector() const { return currSector; }
    int NextSector() const { return nextSector; }
    int SectorsCount() const { return sectorsCount; }
    float AngleTo(int target) { return GetAngleToNextSector(target); }
    engine::Object* WinEffect() const { return winSectorBehavior.get(); }

    // Whether the window's free spin can be taken now, by the stored keys (the bottom menu's badge).
    static bool FreeSpinReady(const engine::PrefStore& prefs, const engine::WallClock& clock,
                              int64_t interval = 24 * 3600);
    // "{0:D2}:{1:D2}:{2:D2}" of a remaining time in seconds.
    static std::string CountdownText(int64_t seconds);

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    bool CanSpin();
    void RotateWheel(std::function<void()> done);
    float GetAngleToNextSector(int target);
    void CheckResult();
    void ShowSectorWin();
    void Validate();
    void CollectSectors();
    void CheckAdTime();
    void UpdateCountdown();
    engine::Routine OpenAnimation();

    void Turn(float degrees);
    void ResetPointer(bool rotationToo);
    void RecordSpinTime();
    int CreditWin();
    void SettleRunningSpin();
    void SpinEnded();
    void SetSpinButtons(bool spinOn, bool adsOn);
    void SetFreeSpinOn(bool on);
    void GiveButtonsTheirWindowState();
    void OnReward(bool rewarded);
    void SpinEarnedReward();
    void PayQueuedSpins();
    Sector* SectorAt(int sector) const;  // null outside the wheel
    int SectorCoins(int sector) const;
    static bool OweReward(engine::PrefStore& store, const std::string& counterKey);
    void WatchShownAd();
    void AdLeftTheScreen();
    void ReleaseAdRequest();
    std::optional<int64_t> StoredSpinTime();
    Zemko::SimpleTween::SimpleTweenObject& TurnBack(float degrees, float time);
    int track(int tweenId);

    std::vector<engine::Ref<Sector>> sectors;
    int rand = 0;
    int sectorsCount = 0;
    float angleSpeed = 0.0f;
    float sectorAngleDeg = 0.0f;
    int currSector = 0;
    int nextSector = 0;
    std::optional<Zemko::TweenSeq> tS;  // set exactly while a spin runs
    engine::Ref<engine::AudioSource> audioSource;
    float rotDirF = 1.0f;
    engine::Ref<engine::Object> winSectorBehavior;  // the copy of the win effect shown now
    engine::Ref<Sector> winSector_;

    std::vector<int> spinTweens_;  // ids of the running spin's tweens
    bool adRequestPending_ = false;
    const services::RewardedAd* watchedAd_ = nullptr;  // compared, never followed
    bool adOnScreen_ = false;
    int queuedAdSpins_ = 0;  // rewards earned and not spun yet
    bool badTimeLogged_ = false;
    bool settling_ = false;  // the result is being handled: the buttons may take the window's state
};

}  // namespace ZemkoFW
