/*
 * Holds the current record and guards the per-runner arrays, whose lengths differ: index 10 has a
 * flag but no price.
 */
#include "game/progress/GameData.h"

#include <limits>

std::optional<GameData> GameData::gameInfo;

GameData::GameData() {
    // Stores a copy, so later changes to this object do not reach gameInfo.
    if (!gameInfo) gameInfo = *this;
}

void GameData::MarkCharacterAsUnlocked(int index, bool value) {
    if (index >= 0 && index < kFlagCount) checkCharacterAlreadyUnloacked[static_cast<std::size_t>(index)] = value;
}

bool GameData::CheckIsCharacterAlreadyUnlocked(int index) const {
    return index >= 0 && index < kFlagCount && checkCharacterAlreadyUnloacked[static_cast<std::size_t>(index)];
}

int GameData::GetPlayeraAvaterIndexPrice(int index) const {
    if (index < 0 || index >= kPriceCount) return std::numeric_limits<int>::max();
    return prizeOfPlayerAvatar[static_cast<std::size_t>(index)];
}
