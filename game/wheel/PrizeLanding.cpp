/*
 * Calls OwedPrizes::Land from the world's frame, pause and quit callbacks, each guarded by
 * Landing() and hasPrefs(), so a frame with no entry waiting costs one check.
 */
#include "game/wheel/PrizeLanding.h"

#include "engine/core/time.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/wheel/OwedPrizes.h"

namespace ZemkoFW {

PrizeLanding& PrizeLanding::of(engine::World& world) {
    if (auto* s = world.system<PrizeLanding>()) return *s;
    return world.addSystem<PrizeLanding>();
}

void PrizeLanding::postUpdate(engine::World& world) {
    if (OwedPrizes::Landing() && world.hasPrefs()) OwedPrizes::Land(world.prefs(), world.time().realtimeSinceStartup);
}

void PrizeLanding::applicationPaused(engine::World& world, bool paused) {
    if (paused) landNow(world);
}

void PrizeLanding::applicationQuitting(engine::World& world) { landNow(world); }

void PrizeLanding::landNow(engine::World& world) {
    if (!OwedPrizes::Landing() || !world.hasPrefs()) return;
    // Flush comes first, because Land drops an entry only once the save file holds its record.
    DataEncriptionDecription::Flush();
    OwedPrizes::Land(world.prefs(), world.time().realtimeSinceStartup);
}

}  // namespace ZemkoFW
