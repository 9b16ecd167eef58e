#include "game/frontend/ManuContoller.h"

#include "engine/core/world.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"

namespace {
constexpr int kHomeScene = 1;
constexpr int kGamePlayScene = 2;
}  // namespace

void ManuContoller::Playbuttonfunc() {
    world().loadScene(kGamePlayScene);
    Obstical::tabToStart = false;
    Collectoranddestroyer::isGameOver = false;
    ++intertialAdsCounter;
}

void ManuContoller::HomeBtnFunc() {
    world().loadScene(kHomeScene);
    Obstical::tabToStart = false;
    Collectoranddestroyer::isGameOver = false;
}
