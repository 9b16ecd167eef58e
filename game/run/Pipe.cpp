/*
 * Passes a touch by an object tagged "Player" to the live run controller.
 */
#include "game/run/Pipe.h"

#include "engine/physics/collider.h"
#include "game/run/GameController.h"

void Pipe::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    if (GameController* gc = GameController::instance.get()) gc->PlayerDied();
}
