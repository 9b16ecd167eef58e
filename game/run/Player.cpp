/*
 * Adds each touched coin to the live controller's purse and switches it off, so it counts once
 * until shown again.
 */
#include "game/run/Player.h"

#include "engine/physics/collider.h"
#include "game/run/GameController.h"

void Player::onTriggerEnter(engine::Collider& other) {
    engine::Object& coin = other.object();
    if (!coin.compareTag("Coins")) return;
    if (GameController* gc = GameController::instance.get()) ++gc->coinCount;
    coin.setActive(false);
}
