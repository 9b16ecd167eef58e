#pragma once
// Drops the wheel's paid prizes from the owed ones once the save file holds them
// (OwedPrizes::Land), after every frame's behaviours, so that it happens whether or not the popup
// is still open. When the application goes to the background or ends it waits for the save file
// first, so the store is left without paid entries.
#include "engine/core/world.h"

namespace ZemkoFW {

class PrizeLanding : public engine::System {
public:
    // The world's, added when missing.
    static PrizeLanding& of(engine::World& world);

    void postUpdate(engine::World& world) override;
    void applicationPaused(engine::World& world, bool paused) override;
    void applicationQuitting(engine::World& world) override;

private:
    static void landNow(engine::World& world);
};

}  // namespace ZemkoFW
