/*
 * Compares the end of a run with a snapshot taken at its start. start() copies the purse and the
 * best score, update() waits for the panel to become visible, and tell() then writes the texts a
 * single time, guarded by told_.
 */
#include "game/run/GameOverStory.h"

#include <string>

#include "engine/core/log.h"
#include "engine/tween/transform_tweens.h"
#include "game/run/RunSounds.h"

void GameOverStory::start() {
    if (const GameController* gc = controller.get()) startCoins_ = gc->coinCount;
    if (const Score* s = board.get()) startBest_ = s->highScoreCount;
    if (engine::Object* b = newBest.get()) b->setActive(false);
}

int GameOverStory::CoinsThisRun() const {
    const GameController* gc = controller.get();
    // A purse of 120 at the start and 135 now gives 15.
    return gc ? gc->coinCount - startCoins_ : 0;
}

void GameOverStory::update() {
    const engine::Object* p = panel.get();
    if (!told_ && p && p->activeInHierarchy()) tell();
}

void GameOverStory::tell() {
    told_ = true;
    if (engine::Text* t = coinsText.get())
        t->setText("+" + std::to_string(CoinsThisRun()) + (CoinsThisRun() == 1 ? " coin" : " coins") + " this run");
    const Score* s = board.get();
    engine::Object* badge = newBest.get();
    // Equalling the old best earns no badge.
    if (!s || !badge || s->scoreCount <= startBest_) return;
    engine::Log::info("New best score: " + std::to_string(s->scoreCount) + ".");
    badge->setActive(true);
    badge->transform().setLocalScale(glm::vec3(0.1f, 0.1f, 1.0f));
    // OutBack overshoots full size before settling, which makes the pop.
    engine::TransformTweens::of(world()).scaleTo(badge->transform(), glm::vec3(1.0f), 0.45f, engine::Ease::OutBack);
    RunSounds::Play(world(), "win");
}
