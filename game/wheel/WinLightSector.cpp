/*
 * Pulses the sprite on the effect's own object with a colour flasher that lives from PlayWin to
 * Cancel; without a sprite no flasher is made.
 */
#include "game/wheel/WinLightSector.h"

void WinLightSector::PlayWin() {
    engine::SpriteRenderer* r = object().get<engine::SpriteRenderer>();
    sR = r;
    if (!r) return;
    cF = std::make_unique<Zemko::ColorFlasher>(&object(), std::vector<engine::WorldText*>{},
                                               std::vector<engine::Text*>{}, std::vector<engine::SpriteRenderer*>{r},
                                               std::vector<engine::Image*>{}, 1.0f);
    cF->FlashingAlpha();
}

void WinLightSector::Cancel() {
    if (cF) cF->Cancel();
    cF.reset();
    // Set last, so that this colour is the one that stays.
    if (engine::SpriteRenderer* r = sR.get()) r->setColor({1.0f, 1.0f, 1.0f, 0.0f});
}
