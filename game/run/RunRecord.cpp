#include "game/run/RunRecord.h"

#include "engine/core/log.h"
#include "game/progress/data_encription_decription.h"
#include "game/progress/game_data.h"

namespace {
bool complained = false;

DataEncriptionDecription& saver() {
    static DataEncriptionDecription s;
    return s;
}
}  // namespace

int RunRecord::Coins() { return GameData::gameInfo ? GameData::gameInfo->Coins() : 0; }

void RunRecord::SavePurse(int coins) {
    if (!GameData::gameInfo) {
        if (!complained) engine::Log::error("There is no saved game record to keep the coins in.");
        complained = true;
        return;
    }
    complained = false;
    GameData::gameInfo->Coins(coins);
    saver().DataEncription(*GameData::gameInfo);
}
