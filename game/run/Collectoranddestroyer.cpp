/*
 * Reacts to trigger contacts and to the end of a run. Contacts are sorted by tag: course pieces go
 * back to Obstical, and a player touching an object tagged Mike raises the XP count. While
 * enabled, each instance listens for the dead event, and ShowGameOver opens the panel only if the
 * shared isGameOver flag was set first.
 */
#include "game/run/Collectoranddestroyer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_store.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SoundManager.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "game/run/Score.h"
#include "game/services/GoogleAdMobController.h"

// The flag is static, so any instance that starts clears it for all of them.
void Collectoranddestroyer::start() { isGameOver = false; }

void Collectoranddestroyer::onEnable() {
    // The event is static and outlives the scene: the handler holds a checked reference.
    deadHandler_ = GameController::PlayerDeadDelegateEvent.add([self = engine::Ref<Collectoranddestroyer>(this)] {
        if (Collectoranddestroyer* c = self.get()) c->ShowGameOver();
    });
}

void Collectoranddestroyer::onDisable() {
    GameController::PlayerDeadDelegateEvent.remove(deadHandler_);
    deadHandler_ = 0;
}

void Collectoranddestroyer::onTriggerEnter(engine::Collider& other) {
    engine::Object& o = other.object();
    if (o.compareTag("Mike")) return;
    if (o.compareTag("Obsticals")) {
        if (Obstical* course = Obstical::instance.get()) course->ResetPlatformPosAfterDisable(&o);
        return;
    }
    if (o.compareTag("Player") && object().compareTag("Mike")) {
        if (Score* board = Score::instance.get()) {
            ++board->xpPointCount;
            if (engine::Text* t = board->xpPontText.get()) t->setText(std::to_string(board->xpPointCount));
        }
    }
}

void Collectoranddestroyer::ShowGameOver() {
    if (!isGameOver) return;
    Score* board = myScore.get();
    engine::Object* panel = board ? board->gameOverPannerl.get() : nullptr;
    if (!panel) {
        engine::Log::error("Collectoranddestroyer has no game-over panel to show.");
        return;
    }
    // Several instances may hear the same event. The first to open a panel does the rest; others
    // sharing that panel stop here, so vibration and the advertisement are not repeated.
    if (panel->activeInHierarchy()) return;
    panel->setActive(true);
    engine::Log::info("Game over: score " + std::to_string(board->scoreCount) + ", best " +
                      std::to_string(board->highScoreCount) + ".");

    if (SoundManager* sound = SoundManager::instance.get())
        sound->CheckVibrationOnOff(prefs().getInt("IsVibrationOn"), false);

    if (ManuContoller::intertialAdsCounter >= kInterstitialEvery) {
        engine::Log::info("Intustitial Ads Are Done!!!");
        if (GoogleAdMobController* ads = GoogleAdMobController::instance.get())
            ads->LoadIntustialAd([](bool shown) {
                // The counter is cleared only after an advertisement was shown, so a failed load
                // leaves it at the threshold and the next game over asks again.
                if (shown)
                    ManuContoller::intertialAdsCounter = 0;
                else
                    engine::Log::info("Intertiatial Ads is not loaded....");
            });
        else
            engine::Log::error("No ad controller is live; no interstitial is shown.");
    }
}
