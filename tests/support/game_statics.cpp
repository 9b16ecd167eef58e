/*
 * Puts each static back by hand, so a new static in a game class needs its own line here or its
 * value carries over into the next test. GameWorld runs this before its folder and world exist,
 * then sets the save path again from the new folder.
 */
#include "tests/support/game_statics.h"

#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/HomeUIAnimations.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SoundManager.h"
#include "game/kit/SimpleTween.h"
#include "game/kit/TouchPadS.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/progress/XMLManager.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "game/run/Score.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/LeaderbordController.h"

namespace test_support {

void resetGameStatics() {
    GoogleAdMobController::instance.reset();
    LeaderbordController::instance.reset();
    ApplicationPopupManager::instance.reset();
    HomeUIAnimations::instance.reset();
    SoundManager::instance.reset();
    ChcekObjectLockOrUnlock::instance.reset();
    XMLManager::instance.reset();
    GameController::instance.reset();
    Obstical::instance.reset();
    Score::instance.reset();
    Zemko::SimpleTween::Instance.reset();
    Zemko::SimpleTween::tweenObjects.clear();
    // Restarted together with the emptied pool, so tween ids do not depend on which tests ran
    // earlier.
    Zemko::SimpleTween::SimpleTweenObject::lastID = 1;
    Zemko::TouchPadS::Instance.reset();

    ChcekObjectLockOrUnlock::instanceData.reset();
    GameData::gameInfo.reset();
    DataEncriptionDecription::SetPersistentDataPath("");

    Obstical::tabToStart = false;
    Collectoranddestroyer::isGameOver = false;
    ManuContoller::intertialAdsCounter = 0;
    // Otherwise listeners added by an earlier test would still be called at the next death.
    GameController::PlayerDeadDelegateEvent.clear();
}

}  // namespace test_support
