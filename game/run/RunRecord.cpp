#include "game/run/RunRecord.h"

#include "engine/core/log.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/data_encription_decription.h"
#include "game/progress/game_data.h"

namespace {
bool complained = false;

void complainOnce(const char* why) {
    if (!complained) engine::Log::error(why);
    complained = true;
}
}  // namespace

int RunRecord::Coins() { return GameData::gameInfo ? GameData::gameInfo->Coins() : 0; }

void RunRecord::SavePurse(int coins) {
    if (!GameData::gameInfo) return complainOnce("There is no saved game record to keep the coins in.");
    GameData::gameInfo->Coins(coins);
    DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
    if (!saver) return complainOnce("No avatar-unlock component has been created; the coins are not saved.");
    complained = false;
    saver->DataEncription(*GameData::gameInfo);
}
