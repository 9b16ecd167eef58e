/*
 * Polls the coins and the best score each frame and rewrites a label when its number changes. Both
 * are clamped to 0 or more while the shown values start at -1, so the first update with a label
 * present writes it, even for 0.
 */
#include "game/frontend/HomeCounters.h"

#include <algorithm>
#include <string>

#include "engine/prefs/pref_store.h"
#include "game/frontend/grouped_number.h"
#include "game/progress/GameData.h"

void HomeCounters::update() {
    const int purse = GameData::gameInfo ? std::max(0, GameData::gameInfo->Coins()) : 0;
    if (engine::Text* t = coins.get(); t && purse != shownCoins_) {
        shownCoins_ = purse;
        t->setText(groupedNumber(purse));
    }
    const int score = std::max(0, prefs().getInt(kBestScoreKey));
    if (engine::Text* t = best.get(); t && score != shownBest_) {
        shownBest_ = score;
        t->setText("BEST " + groupedNumber(score));
    }
}
