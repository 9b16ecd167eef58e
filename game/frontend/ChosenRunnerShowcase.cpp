/*
 * Polls the saved choice each frame and swaps the model when the choice differs from shown_ or the
 * model no longer exists.
 */
#include "game/frontend/ChosenRunnerShowcase.h"

#include "engine/core/world.h"
#include "game/progress/GameData.h"

void ChosenRunnerShowcase::update() {
    if (!GameData::gameInfo) return;
    const int chosen = GameData::gameInfo->savedSelectedPlayer();
    if (chosen == shown_ && model_) return;
    if (chosen < 0 || chosen >= int(showcases.size())) return;
    if (engine::Object* old = model_.get()) old->destroy();
    model_ = world().instantiate(showcases[size_t(chosen)], &object());
    shown_ = chosen;
}
