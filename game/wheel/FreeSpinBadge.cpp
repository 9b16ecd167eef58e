#include "game/wheel/FreeSpinBadge.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/progress/GameData.h"
#include "game/wheel/OwedPrizes.h"
#include "game/wheel/PrizeLanding.h"
#include "game/wheel/WheelController.h"

namespace ZemkoFW {

void FreeSpinBadge::start() {
    PrizeLanding::of(world());
    Refresh();
}

void FreeSpinBadge::update() {
    // The home screen is where the game starts: an advert spin's prize the app was killed before
    // paying is paid here, once the scene's start has read the save file.
    if (!settled_ && GameData::gameInfo) {
        settled_ = true;
        OwedPrizes::Settle(prefs());
    }
    if (time().time < nextCheck_) return;
    Refresh();
}

void FreeSpinBadge::Refresh() {
    nextCheck_ = time().time + 0.5;
    engine::Object* b = badge.get();
    if (!b) return;
    const bool ready = WheelController::FreeSpinReady(prefs(), world().clock()) || OwedPrizes::Undrawn(prefs()) > 0;
    if (b->activeSelf() == ready && logged_) return;
    b->setActive(ready);
    logged_ = true;
    engine::Log::info(ready ? "Free spin badge shown." : "Free spin badge hidden.");
}

}  // namespace ZemkoFW
