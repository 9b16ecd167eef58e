/*
 * Redraws one runner's card each frame from the coin's visibility and the saved record, writing
 * the enabled flags and the card sprite only when they change.
 */
#include "game/frontend/RunnerCardStatus.h"

#include "game/frontend/grouped_number.h"
#include "game/progress/GameData.h"

void RunnerCardStatus::update() {
    if (!GameData::gameInfo) return;
    const GameData& record = *GameData::gameInfo;
    const bool locked = coin && coin->enabled();
    // A locked runner never counts as chosen, even if the record selects it, so its card stays
    // plain.
    const bool chosen = !locked && record.savedSelectedPlayer() == runner;
    if (engine::Text* p = price.get()) {
        if (p->enabled() != locked) p->setEnabled(locked);
        const int cost = record.GetPlayeraAvaterIndexPrice(runner);
        p->setText(cost == 0 ? "FREE" : groupedNumber(cost));
    }
    if (engine::Text* s = state.get()) {
        if (s->enabled() == locked) s->setEnabled(!locked);
        s->setText(chosen ? "SELECTED" : "OWNED");
    }
    if (engine::Image* c = card.get()) {
        const char* want = chosen ? "ui/card_selected" : "ui/card";
        if (c->sprite() != want) c->setSprite(want);
    }
}
