/*
 * Each frame this compares the marks with the pager and the saved record and writes only those
 * that differ, so no event has to announce a page turn or a purchase.
 */
#include "game/frontend/PreviewMarks.h"

#include "game/progress/GameData.h"

void PreviewMarks::update() {
    const engine::Pager* p = pager.get();
    if (!p) return;
    for (size_t i = 0; i < dots.size(); ++i)
        if (engine::Image* d = dots[i].get()) {
            // Pages count from 1 and dots from 0: on page 2, i = 1 gives 1 + 1 == 2, so the second
            // dot is on.
            const char* want = int(i) + 1 == p->currentPage() ? "ui/dot_on" : "ui/dot_off";
            if (d->sprite() != want) d->setSprite(want);
        }
    if (!GameData::gameInfo) return;
    const GameData& record = *GameData::gameInfo;
    for (size_t i = 0; i < locks.size(); ++i)
        if (engine::Object* l = locks[i].get()) {
            const bool locked = !record.CheckIsCharacterAlreadyUnlocked(int(i));
            if (l->activeSelf() != locked) l->setActive(locked);
        }
    for (size_t i = 0; i < chosen.size(); ++i)
        if (engine::Image* c = chosen[i].get()) {
            const engine::Color want = record.savedSelectedPlayer() == int(i) ? chosenColor : otherColor;
            if (c->color() != want) c->setColor(want);
        }
}
