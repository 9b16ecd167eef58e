/*
 * Runs the wheel popup: turns the reel to a chosen sector, pays its coins and keeps the free and
 * advert buttons in line with a stored time window. A spin goes from StartSpin through RotateWheel
 * to CheckResult, and tS stays set all that while, which is how other methods know one is running.
 * Advert rewards are stored through OwedPrizes, counted in queuedAdSpins_ and spun when neither a
 * spin nor an advert is in the way. Closing or destruction pays what is still open before it
 * cancels the spin.
 */
#include "game/wheel/WheelController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/transform_tweens.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/PopupClosing.h"
#include "game/kit/SimpleTween.h"
#include "game/services/GoogleAdMobController.h"
#include "game/wheel/OwedPrizes.h"
#include "game/wheel/PrizeLanding.h"
#include "game/wheel/SpinTime.h"

namespace ZemkoFW {

using engine::Log;
using Zemko::Action;
using Zemko::SimpleTween;

namespace {

// %g leaves out trailing zeros, so 495.0f is logged as 495.
std::string shortest(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

}  // namespace

// ---- set-up and frames -------------------------------------------------------------------------

void WheelController::start() {
    UIAnimation();
    CheckAdTime();

    CollectSectors();
    if (debug) Log::info("sectorsCount: " + std::to_string(sectorsCount));
    ResetPointer(true);
    // Prizes of advert spins cut short last time are paid; rewards not spun yet spin once it is open.
    PrizeLanding::of(world());
    queuedAdSpins_ = OwedPrizes::Settle(prefs());
    if (queuedAdSpins_ > 0) invoke("SpinEarnedReward", 1.0f, [this] { SpinEarnedReward(); });
    if (LampsController* lamps = lampsController.get()) lamps->lampFlash = lampsFlashAtStart;
    // The first target is drawn once CollectSectors has set sectorsCount. update() draws a new one
    // each frame, and a spin takes the value current when it starts.
    rand = random().range(0, sectorsCount);
    if (ArrowBeviour* arrow = arrowBeviour.get()) arrow->Show(arrowBlinkCount, 0.1f);
    audioSource = object().get<engine::AudioSource>();
    if (Zemko::SceneButton* close = closeButton.get()) {
        // Earlier listeners are removed, so a click does only what CloseButtonClickEvent holds,
        // and nothing while that is unset.
        close->clickEvent.removeAllListeners();
        close->clickEvent.addListener([self = engine::Ref<WheelController>(this)] {
            if (WheelController* me = self.get(); me && me->CloseButtonClickEvent) me->CloseButtonClickEvent();
        });
    }
}

void WheelController::update() {
    rand = random().range(0, sectorsCount);
    // Both flags count: a reward clears adRequestPending_ while its advert may still be on the
    // screen, and the advert must be followed until it leaves.
    if (adRequestPending_ || adOnScreen_) WatchShownAd();
}

// The running spin is settled first, because PayQueuedSpins overwrites currSector and CancelSpin
// clears the tS that SettleRunningSpin tests. After OnClickClose tS is empty and the queue
// normally 0, so nothing is paid a second time.
void WheelController::onDestroy() {
    // Gone while a spin was under way or a reward waited (the scene went, the app closed): the
    // prizes are still paid out.
    SettleRunningSpin();
    PayQueuedSpins();
    CancelSpin();
}

void WheelController::UIAnimation() { startRoutine(OpenAnimation()); }

// Each object grows for 0.3 seconds but the next starts after 0.2, so the movements overlap: the
// close button starts at about 0.8 seconds and is full size at about 1.1. A missing object is
// skipped, its wait is not.
engine::Routine WheelController::OpenAnimation() {
    auto& tweens = engine::TransformTweens::of(world());
    auto grow = [&tweens](engine::Object* o, glm::vec3 to) {
        if (o) tweens.scaleTo(o->transform(), to, 0.3f, engine::Ease::InOutBounce);
    };
    grow(outer.get(), glm::vec3(0.15f));
    co_await engine::WaitSeconds{0.2f};
    grow(countdownText ? &countdownText->object() : nullptr, glm::vec3(1.6f));
    co_await engine::WaitSeconds{0.2f};
    grow(spinButton ? &spinButton->object() : nullptr, {0.4f, 0.36f, 0.4f});
    co_await engine::WaitSeconds{0.2f};
    grow(adsButton ? &adsButton->object() : nullptr, {0.4f, 0.36f, 0.4f});
    co_await engine::WaitSeconds{0.2f};
    grow(closeButton ? &closeButton->object() : nullptr, glm::vec3(0.4f));
}

// ---- spinning ----------------------------------------------------------------------------------

bool WheelController::CanSpin() {
    // tS is still set while CheckResult raises its events, so a result handler cannot start
    // another spin from inside them.
    if (tS || Closing()) return false;
    if (sectorsCount == 0) {
        Log::error("The wheel has no sectors, so it cannot spin.");
        return false;
    }
    return true;
}

// The free spin. CanSpin is asked before IsSpined is stored, so a refused click does not use the
// free spin up. Advert spins call the other overload and leave IsSpined alone.
void WheelController::StartSpin() {
    if (!CanSpin()) return;
    prefs().setInt(IsSpined, 1);
    prefs().saveInBackground();
    StartSpin(nullptr);
}

void WheelController::StartSpin(std::function<void()> done) {
    winSector_ = nullptr;
    if (ArrowBeviour* arrow = arrowBeviour.get()) arrow->CancelTween();
    if (!CanSpin()) return;
    if (debug) Log::info("rand: " + std::to_string(rand));
    // The target is fixed here, since rand goes on changing every frame; RotateWheel replaces it
    // with simPos when simulating.
    nextSector = rand;
    CancelSectorWin();
    if (engine::AudioSource* source = audioSource.get()) {
        source->stop();
        if (!spinSound.empty()) {
            source->setClip(spinSound);
            source->setLoop(true);
            source->play();
        }
    }
    SetSpinButtons(false, false);
    RotateWheel(std::move(done));
}

// The way from currSector to target in degrees along the spin, before whole turns are added. With
// 8 sectors of 45 degrees, Counter from 2 to 5 gives 135 and from 5 to 2 gives 225. ClockWise
// gives -135 and 495, which the reversed turn makes the same end positions. An equal target gives
// a full 360.
float WheelController::GetAngleToNextSector(int target) {
    rotDirF = spinDir == SpinDir::Counter ? 1.0f : -1.0f;
    const float r = rotDirF;
    const int c = currSector;
    const int n = target;
    const float a = sectorAngleDeg;
    if (c < n) return r * float(n - c) * a;
    return a * (float(sectorsCount) - r * float(c - n));
}

// At least one whole turn is needed for ClockWise: the way from sector 0 to 7 of 8 is -315
// degrees, and adding 360 makes it 45, so the main phase still runs in the spin's direction.
void WheelController::Validate() {
    mainRotTime = std::max(0.1f, mainRotTime);
    inRotTime = std::clamp(inRotTime, 0.0f, 1.0f);
    outRotTime = std::clamp(outRotTime, 0.0f, 1.0f);
    inRotAngle = std::clamp(inRotAngle, 0.0f, 10.0f);
    outRotAngle = std::clamp(outRotAngle, 0.0f, 10.0f);
    spinSpeedMultiplier = std::max(1, spinSpeedMultiplier);
    spinStartDelay = std::max(0.0f, spinStartDelay);
    if (simulate) {
        // The sectors are collected again first, because simPos is clamped against their count.
        CollectSectors();
        simPos = std::clamp(simPos, 0, std::max(0, sectorsCount - 1));
    }
}

// A sector's index is its place in the order found, which the angle arithmetic takes as its place
// round the reel. With no sectors the old angle stays, avoiding a division by zero, and CanSpin
// refuses the spin.
void WheelController::CollectSectors() {
    std::vector<Sector*> found;
    object().getAllInChildren(found);
    sectors.assign(found.begin(), found.end());
    sectorsCount = int(sectors.size());
    if (sectorsCount > 0) sectorAngleDeg = 360.0f / float(sectorsCount);
}

void WheelController::Turn(float degrees) {
    if (engine::Object* reel = Reel.get()) {
        glm::vec3 e = reel->transform().localEulerAngles();
        e.z += degrees;
        reel->transform().setLocalEulerAngles(e);
    }
}

// With rotationToo the animator is stopped as well; without it only the tilt is straightened,
// which is enough after the out phase because the main phase has already stopped it.
void WheelController::ResetPointer(bool rotationToo) {
    engine::Animator* a = pointerAnimator.get();
    if (!a) return;
    if (rotationToo) {
        a->setEnabled(false);
        a->setSpeed(0.0f);
    }
    a->object().transform().setLocalEulerAngles({0, 0, 0});
}

// A tween turning the reel back against the spin by `degrees` over `time`.
SimpleTween::SimpleTweenObject& WheelController::TurnBack(float degrees, float time) {
    // v climbs from 0 to degrees, so prev - v is negative and the reel moves against rotDirF. prev
    // lives in the callback, so each tween counts its own steps and Turn receives only the
    // difference.
    return SimpleTween::Value(&object(), 0.0f, degrees, time)
        .SetOnUpdate([self = engine::Ref<WheelController>(this), prev = 0.0f](float v) mutable {
            if (WheelController* w = self.get()) w->Turn(w->rotDirF * (prev - v));
            prev = v;
        });
}

// Remembers the tween's id so that CancelSpin can still stop it when cancelling by owner no longer
// works.
int WheelController::track(int tweenId) {
    spinTweens_.push_back(tweenId);
    return tweenId;
}

// Builds and starts the four steps of a spin, each calling next() to hand on. With in and out
// angles of 5 and a way of 495 degrees, the reel turns back 5, forward 505 and back 5, a net 495.
// The steps hold a ref to the controller, and one that finds it gone stops the chain.
void WheelController::RotateWheel(std::function<void()> done) {
    rotDirF = spinDir == SpinDir::Counter ? 1.0f : -1.0f;
    // Runs before simPos and the angles are read, so the steps below use values already in range.
    Validate();
    if (LampsController* lamps = lampsController.get()) lamps->lampFlash = lampsFlashDuringSpin;
    if (simulate) nextSector = simPos;
    if (debug)
        Log::info("next: " + std::to_string(nextSector) + " ;angle: " + shortest(GetAngleToNextSector(nextSector)));

    engine::Ref<WheelController> self(this);
    spinTweens_.clear();
    // From here CanSpin refuses another spin, even before the first tween has moved.
    tS.emplace();
    // In: a swing back against the spin.
    tS->Add([self](Action next) {
        WheelController* me = self.get();
        if (!me) return;
        me->track(me->TurnBack(me->inRotAngle, me->inRotTime)
                      .SetDelay(me->spinStartDelay)
                      .AddCompleteCallBack(std::move(next))
                      .ID());
    });
    // Main: whole turns and the way to the target, plus what the in and out phases take back.
    tS->Add([self](Action next) {
        WheelController* me = self.get();
        if (!me) return;
        if (engine::Animator* a = me->pointerAnimator.get()) a->setEnabled(true);
        // With 8 sectors, Counter, from 2 to 5 and a multiplier of 1, this is 135 + 360 = 495.
        const float z = me->GetAngleToNextSector(me->nextSector) + float(me->spinSpeedMultiplier) * 360.0f;
        me->track(SimpleTween::Value(&me->object(), 0.0f, -(z + me->outRotAngle + me->inRotAngle), me->mainRotTime)
                      .SetEase(me->mainRotEase)
                      .SetOnUpdate([self, prev = 0.0f](float v) mutable {
                          if (WheelController* w = self.get()) {
                              // v falls from 0, so prev - v is positive and rotDirF alone sets the
                              // direction. The result is the degrees turned in this update, and
                              // its size also sets the pointer animation's speed, so the pointer
                              // slows with the reel.
                              w->angleSpeed = w->rotDirF * (prev - v);
                              w->Turn(w->angleSpeed);
                              if (engine::Animator* a = w->pointerAnimator.get()) a->setSpeed(std::fabs(w->angleSpeed));
                          }
                          prev = v;
                      })
                      .AddCompleteCallBack([self, next = std::move(next)] {
                          WheelController* w = self.get();
                          if (!w) return;
                          w->ResetPointer(true);
                          if (LampsController* lamps = w->lampsController.get()) lamps->lampFlash = w->lampsFlashEnd;
                          next();
                      })
                      .ID());
    });
    // Out: the overshoot taken back.
    tS->Add([self](Action next) {
        WheelController* me = self.get();
        if (!me) return;
        me->track(me->TurnBack(me->outRotAngle, me->outRotTime)
                      .AddCompleteCallBack([self, next = std::move(next)] {
                          WheelController* w = self.get();
                          if (!w) return;
                          w->ResetPointer(false);
                          // Moved on only now that the reel rests on the target, because
                          // GetAngleToNextSector measures the next spin from currSector.
                          w->currSector = w->nextSector;
                          next();
                      })
                      .ID());
    });
    // The result.
    tS->Add([self, done = std::move(done)](Action next) {
        WheelController* me = self.get();
        if (!me) return;
        me->CheckResult();
        if (done) done();
        if (!self) return;  // the result closed the popup
        // Emptied before SpinEnded, because SpinEarnedReward does nothing while tS is set.
        me->tS.reset();
        me->spinTweens_.clear();
        next();
        me->SpinEnded();
    });
    tS->Start();
}

// The order matters: the spin time is stored before the buttons are updated, so CheckAdTime
// measures the new window, and the prize is paid before the result events, so their handlers find
// it credited. The same sector serves the hit effect, the sound and the payment.
void WheelController::CheckResult() {
    Sector* sector = SectorAt(currSector);
    if (sector) {
        if (engine::Object* reel = Reel.get()) sector->PlayHit(reel->transform().position());
        if (debug)
            Log::info("Coins: " + std::to_string(sector->Coins()) +
                      " ;IsBigWin: " + (sector->BigWin() ? "True" : "False"));
    }
    winSector_ = sector;
    ShowSectorWin();
    if (spinButton && adsButton) RecordSpinTime();
    // The buttons get the window's state back (the spin is over but for its reports).
    settling_ = true;
    GiveButtonsTheirWindowState();
    settling_ = false;
    if (ArrowBeviour* arrow = arrowBeviour.get()) arrow->Show(arrowBlinkCount, 3.0f);
    if (engine::AudioSource* source = audioSource.get()) {
        source->stop();
        if (sector && !sector->hitSound.empty()) {
            source->setClip(sector->hitSound);
            source->setLoop(false);
            source->play();
        }
    }
    bool isBigWin = false;
    const int coins = GetWin(isBigWin);
    CreditWin();
    resultEvent.invoke();
    if (SpinResultEvent) SpinResultEvent(coins, isBigWin);
}

// The window's state comes back once the spin is over; a reward earned meanwhile spins now.
void WheelController::SpinEnded() { SpinEarnedReward(); }

// A reward's spin, once no spin runs and the advertisement has left the screen (so it is seen).
void WheelController::SpinEarnedReward() {
    if (tS || adOnScreen_ || queuedAdSpins_ == 0) return;
    StartSpin(nullptr);
    // A refused spin, for instance while the popup closes, leaves the reward queued and undrawn.
    if (!tS) return;
    --queuedAdSpins_;
    // nextSector is read after StartSpin has set it, so the amount owed belongs to the sector the
    // reel is heading for.
    OwedPrizes::Draw(prefs(), SectorCoins(nextSector));  // owed from now on, whatever happens to the app
}

Sector* WheelController::SectorAt(int sector) const {
    return sector >= 0 && sector < int(sectors.size()) ? sectors[size_t(sector)].get() : nullptr;
}

int WheelController::SectorCoins(int sector) const {
    const Sector* s = SectorAt(sector);
    return s ? s->Coins() : 0;
}

// Rewards that never got their spin (the popup closes) are paid as a spin would have paid them.
void WheelController::PayQueuedSpins() {
    // Each round draws a sector, fills in the owed spin and pays it, without turning the reel.
    // With no sectors the loop does not run, and the rewards stay in the store as undrawn spins
    // for a later popup.
    for (; queuedAdSpins_ > 0 && sectorsCount > 0; --queuedAdSpins_) {
        currSector = simulate ? std::clamp(simPos, 0, sectorsCount - 1) : random().range(0, sectorsCount);
        OwedPrizes::Draw(prefs(), SectorCoins(currSector));
        if (spinButton && adsButton) RecordSpinTime();
        CreditWin();
    }
}

void WheelController::RecordSpinTime() {
    prefs().setString(lastAdTimeKey, SpinTime::Now(world().clock()));
    prefs().saveInBackground();
}

// Adds the sector's coins to the purse and hands the record to the save file (a prize that cannot be
// saved stays owed).
int WheelController::CreditWin() {
    bool isBigWin = false;
    const int coins = GetWin(isBigWin);
    // An advert spin has a drawn entry waiting by now; a free spin has none, so Pay creates it.
    OwedPrizes::Pay(prefs(), coins);
    return coins;
}

void WheelController::ShowSectorWin() {
    if (!winSectorPrefab || !winSectorParent) return;
    winSectorBehavior = world().instantiate(winSectorPrefab, winSectorParent.get());
}

void WheelController::CancelSectorWin() {
    if (engine::Object* copy = winSectorBehavior.get()) copy->destroy();
    winSectorBehavior = nullptr;
}

// A sector index out of range, or a sector that is gone, counts as 0 coins and no big win.
int WheelController::GetWin(bool& isBigWin) const {
    const Sector* s = SectorAt(currSector);
    isBigWin = s && s->BigWin();
    return s ? s->Coins() : 0;
}

// Pays a spin that is cut short as if it had arrived: nextSector is fixed from the start, so the
// prize is the one the reel would have stopped at. CancelSpin must follow, as tS stays set here.
void WheelController::SettleRunningSpin() {
    if (!tS) return;
    currSector = nextSector;
    if (spinButton && adsButton) RecordSpinTime();
    CreditWin();
}

void WheelController::CancelSpin() {
    CancelSectorWin();
    if (tS) {
        tS->Break();
        tS.reset();
    }
    // By id as well: once the object is being destroyed an owner cancel finds nothing.
    if (alive()) SimpleTween::Cancel(&object(), false);
    // The list is emptied as it is taken over, so the loop runs on its own copy and a second call
    // finds no ids.
    for (int id : std::exchange(spinTweens_, {})) SimpleTween::Cancel(id, false);
    ResetPointer(true);
}

// The prizes are paid at once (their saves follow); the popup then shrinks away and is destroyed.
void WheelController::OnClickClose() {
    if (Closing()) return;
    SettleRunningSpin();
    PayQueuedSpins();
    CancelSpin();
    if (ApplicationPopupManager* popups = ApplicationPopupManager::instance.get())
        if (engine::Object* overlay = popups->img_Overlay.get()) overlay->setActive(false);
    PopupClosing::Close(object());
}

bool WheelController::Closing() const { return PopupClosing::IsClosing(object()); }

// ---- buttons and the spin window ---------------------------------------------------------------

void WheelController::SetSpinButtons(bool spinOn, bool adsOn) {
    SetFreeSpinOn(spinOn);
    if (Zemko::SceneButton* b = adsButton.get()) b->interactable = adsOn;
}

// The arrow points at the free spin only while it can be taken.
void WheelController::SetFreeSpinOn(bool on) {
    if (Zemko::SceneButton* b = spinButton.get()) b->interactable = on;
    if (ArrowBeviour* arrow = arrowBeviour.get()) {
        // The tween is cancelled only if the arrow was showing, so switching off twice does no
        // more than once.
        if (!on && arrow->showArrow) arrow->CancelTween();
        arrow->showArrow = on;
    }
}

// Switches both buttons on, the advert one only if no request is pending, and lets CheckAdTime
// switch off what the window forbids. With no stored time they stay on.
void WheelController::GiveButtonsTheirWindowState() {
    if (tS && !settling_) return;  // the end of the spin does it
    SetSpinButtons(true, !adRequestPending_);
    CheckAdTime();
}

// Gives the last spin's UTC seconds, or none when nothing readable is stored. A time ahead of the
// clock is overwritten with the present, so elapsed time does not come out negative from it.
std::optional<int64_t> WheelController::StoredSpinTime() {
    engine::PrefStore& p = prefs();
    if (!p.hasKey(lastAdTimeKey)) return std::nullopt;
    const std::string text = p.getString(lastAdTimeKey);
    std::optional<int64_t> stored = SpinTime::Parse(text);
    if (!stored) {
        // CheckAdTime and UpdateCountdown both come through here, so the flag keeps one bad text
        // from being logged again and again.
        if (!badTimeLogged_) Log::error("The time of the last spin \"" + text + "\" cannot be read; it is ignored.");
        badTimeLogged_ = true;
        return std::nullopt;
    }
    const int64_t now = SpinTime::NowUtc(world().clock());
    if (*stored > now) {
        // The clock was set back: the window starts again now rather than when the clock catches up.
        Log::info("The time of the last spin lies ahead of the clock; the window starts now.");
        p.setString(lastAdTimeKey, SpinTime::Now(world().clock()));
        stored = now;
    }
    return stored;
}

// Once adInterval has passed, both counters are deleted and the buttons come back. Inside the
// window a used free spin starts the countdown and two counted adverts switch the advert button
// off. With no stored time nothing changes.
void WheelController::CheckAdTime() {
    const std::optional<int64_t> stored = StoredSpinTime();
    if (!stored) return;
    engine::PrefStore& p = prefs();
    const int64_t elapsed = SpinTime::NowUtc(world().clock()) - *stored;
    if (elapsed >= adInterval) {
        p.deleteKey(IsSpined);
        p.deleteKey(playedAdsCounter);
        // During a spin the buttons stay off even if the window runs out; settling_ marks the
        // moment in CheckResult when they may return.
        if (!tS || settling_) SetSpinButtons(true, !adRequestPending_);
        return;
    }
    Log::info(std::to_string(p.getInt(IsSpined)));
    if (p.getInt(IsSpined) == 1) {
        if (engine::WorldText* t = countdownText.get()) t->object().setActive(true);
        SetFreeSpinOn(false);
        // The old timer is cancelled first, since CheckAdTime runs repeatedly and each call would
        // otherwise add another.
        cancelInvoke("UpdateCountdown");
        UpdateCountdown();
        invokeRepeating("UpdateCountdown", 1.0f, 1.0f, [this] { UpdateCountdown(); });
    }
    if (p.getInt(playedAdsCounter) >= 2)
        if (Zemko::SceneButton* b = adsButton.get()) b->interactable = false;
}

// 3725 seconds gives 01:02:05. Hours are not wrapped into days, so 90000 gives 25:00:00, and
// negative values show as zero.
std::string WheelController::CountdownText(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

// Shows the time left, or hides the text and stops its own timer when none is left. A missing
// stored time counts as none left.
void WheelController::UpdateCountdown() {
    engine::WorldText* t = countdownText.get();
    const std::optional<int64_t> stored = StoredSpinTime();
    const int64_t remaining = stored ? adInterval - (SpinTime::NowUtc(world().clock()) - *stored) : 0;
    if (remaining > 0) {
        if (t) t->setText(CountdownText(remaining));
        return;
    }
    if (t) {
        t->setText("00:00:00");
        t->object().setActive(false);
    }
    cancelInvoke("UpdateCountdown");
    // The window has run out by now, so CheckAdTime takes its elapsed branch, which resets the
    // counters and does not come back here.
    if (stored) CheckAdTime();
}

// Answers without a popup and without writing to the store. A stored time ahead of the clock
// counts as not ready, where StoredSpinTime would restart the window.
bool WheelController::FreeSpinReady(const engine::PrefStore& prefs, const engine::WallClock& clock, int64_t interval) {
    if (prefs.getInt("IsSpined") != 1) return true;
    const std::optional<int64_t> stored = SpinTime::Parse(prefs.getString("LastAdTime"));
    if (!stored) return true;  // no readable time: the wheel offers the spin
    const int64_t now = SpinTime::NowUtc(clock);
    return *stored <= now && now - *stored >= interval;
}

// ---- the advert spin ---------------------------------------------------------------------------

void WheelController::ShowVideoAds() {
    if (adRequestPending_ || Closing()) return;  // one advertisement at a time
    const int count = prefs().getInt(playedAdsCounter);
    // Counts of 0 and 1 let another advert through, so a window allows two rewards.
    if (count > 1) return;
    GoogleAdMobController* ads = GoogleAdMobController::instance.get();
    if (!ads) {
        Log::info("Ads is not loaded...");
        return;
    }
    adRequestPending_ = true;
    watchedAd_ = nullptr;
    if (Zemko::SceneButton* b = adsButton.get()) b->interactable = false;
    // The store and key are captured apart from the controller, because the answer may come after
    // the popup has gone. In that case the reward is only stored, as PayQueuedSpins has already
    // run and would not see a new one.
    ads->LoadRewardedAd(
        [self = engine::Ref<WheelController>(this), store = &prefs(), key = playedAdsCounter](bool rewarded) {
            if (WheelController* me = self.get(); me && !me->Closing()) return me->OnReward(rewarded);
            if (rewarded) OweReward(*store, key);  // the popup closed meanwhile: the next one spins it
        });
}

// The request is released whatever the answer, so a failure gives the advert button back. A reward
// joins the queue, and SpinEarnedReward leaves it there while a spin runs or the advert is still
// showing.
void WheelController::OnReward(bool rewarded) {
    ReleaseAdRequest();
    if (!rewarded) {
        Log::info("Ads is not loaded...");
        return;
    }
    if (!OweReward(prefs(), playedAdsCounter)) return;
    ++queuedAdSpins_;
    SpinEarnedReward();
}

// Counted when the reward arrives, from what is stored then, and owed until it is paid.
bool WheelController::OweReward(engine::PrefStore& store, const std::string& counterKey) {
    const int count = store.getInt(counterKey);
    if (count > 1) return false;
    OwedPrizes::Owe(store);
    store.setInt(counterKey, count + 1);
    store.saveInBackground();
    return true;
}

void WheelController::ReleaseAdRequest() {
    // Reached both from the reward and from the advert's closing, in either order; the second call
    // changes nothing.
    if (!adRequestPending_) return;
    adRequestPending_ = false;
    GiveButtonsTheirWindowState();
}

void WheelController::AdLeftTheScreen() {
    // Cleared before SpinEarnedReward is called, which would otherwise return at once and leave
    // the reward waiting.
    adOnScreen_ = false;
    watchedAd_ = nullptr;
    ReleaseAdRequest();  // closed before its reward, it never answers
    SpinEarnedReward();
}

// The advertisement a request brought, while it is on the screen.
void WheelController::WatchShownAd() {
    GoogleAdMobController* ads = GoogleAdMobController::instance.get();
    services::RewardedAd* ad = ads ? ads->rewardedAd() : nullptr;
    // A different or missing advert object means the watched one went away without a closing
    // event, so its leaving is handled here.
    if (adOnScreen_ && ad != watchedAd_) return AdLeftTheScreen();  // released without closing
    // Only an advert not yet watched gets listeners, so later frames do not add them again.
    if (!adRequestPending_ || !ad || ad == watchedAd_) return;
    watchedAd_ = ad;
    adOnScreen_ = true;
    auto left = [self = engine::Ref<WheelController>(this), ad] {
        // Closing and failing share this handler. The first to arrive clears watchedAd_, so a
        // second event, or one from an earlier advert, finds no match and is ignored.
        if (WheelController* me = self.get(); me && me->watchedAd_ == ad) me->AdLeftTheScreen();
    };
    ad->events.fullScreenClosed.add(left);
    ad->events.fullScreenFailed.add([left](const services::AdError&) { left(); });
}

}  // namespace ZemkoFW
