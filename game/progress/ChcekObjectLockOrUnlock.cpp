#include "game/progress/ChcekObjectLockOrUnlock.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

engine::Ref<ChcekObjectLockOrUnlock> ChcekObjectLockOrUnlock::instance;
std::shared_ptr<DataEncriptionDecription> ChcekObjectLockOrUnlock::instanceData;

namespace {

constexpr int kFirstRunner = 0;
constexpr int kLastRunner = GameData::kPriceCount - 1;
constexpr int kMaxKeptFiles = 1000;

std::string errnoText() { return std::generic_category().message(errno); }

// A save file that is there but could not be loaded would be lost to the next save. It is moved
// aside as "DataInfo.dat.bad" (".bad-1", ".bad-2" ... when taken; an earlier one is never
// replaced). True when something was moved.
bool keepDamagedSaveFile() {
    const std::string& folder = DataEncriptionDecription::PersistentDataPath();
    if (folder.empty()) return false;
    const std::string path = DataEncriptionDecription::SaveFilePath();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            engine::Log::error("The save file that could not be loaded could not be kept aside: " + errnoText() + ".");
        return false;
    }
    const std::string aside = engine::moveAside(path, kMaxKeptFiles);
    if (!aside.empty()) {
        engine::Log::error("The save file could not be loaded; it is kept as " + aside + ".");
        return true;
    }
    if (errno == EEXIST)
        engine::Log::error("The save file that could not be loaded could not be kept aside: every name from " + path +
                           ".bad to .bad-" + std::to_string(kMaxKeptFiles - 1) + " is taken.");
    else
        engine::Log::error("The save file that could not be loaded could not be kept aside: " + errnoText() + ".");
    return false;
}

bool fileThere(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

void ChcekObjectLockOrUnlock::awake() {
    instance = this;
    instanceData = data;
}

void ChcekObjectLockOrUnlock::start() {
    const bool loaded = data->DataSaveOrLoad(gameDataInstance);
    const bool keptAside = !loaded && keepDamagedSaveFile();
    if (!GameData::gameInfo) return;
    const int chosen = GameData::gameInfo->savedSelectedPlayer();
    CheckPlayerAvatarUnlock(chosen, GameData::gameInfo->GetPlayeraAvaterIndexPrice(chosen));
    // The damaged file has left its place: the record in memory takes it even when the chosen
    // runner could be neither chosen nor bought, so the next start does not begin from nothing.
    if (keptAside && !fileThere(DataEncriptionDecription::SaveFilePath())) data->DataEncription(*GameData::gameInfo);
}

void ChcekObjectLockOrUnlock::CheckPlayerAvatarUnlock(int index, int prizeOfPlayerAvatar) {
    if (index < kFirstRunner || index > kLastRunner || !GameData::gameInfo) return;
    GameData& record = *GameData::gameInfo;
    // A price below 0 (an edited file) would pay the player, and could overflow the purse.
    const int price = std::max(prizeOfPlayerAvatar, 0);
    const bool owned = record.CheckIsCharacterAlreadyUnlocked(index);
    if (record.Coins() >= price && record.Coins() >= 0 && !owned) {
        record.Coins(record.Coins() - price);
        ChangeAvatar(index, record.Coins(), true);
    } else if (owned) {
        ChangeAvatar(index, record.Coins(), true);
    }
    if (record.Coins() < 0) record.Coins(0);
}

void ChcekObjectLockOrUnlock::ChangeAvatar(int index, int xpCount, bool unloackedAvatar) {
    GameData& record = *GameData::gameInfo;
    record.savedSelectedPlayer(index);
    record.Coins(xpCount);
    record.MarkCharacterAsUnlocked(index, unloackedAvatar);
    data->DataEncriptionInBackground(record);  // a purchase costs the frame no sync
}
