/*
 * Compares this frame's owned-runner bits with the last frame's and celebrates the new ones; start
 * takes the baseline, so runners already owned then are passed over.
 */
#include "game/frontend/PurchaseCelebration.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/GameData.h"

unsigned PurchaseCelebration::owned() const {
    if (!GameData::gameInfo) return 0;
    unsigned bits = 0;
    for (int i = 0; i < GameData::kPriceCount; ++i)
        if (GameData::gameInfo->CheckIsCharacterAlreadyUnlocked(i)) bits |= 1u << i;
    return bits;
}

void PurchaseCelebration::start() { owned_ = owned(); }

void PurchaseCelebration::update() {
    const unsigned now = owned();
    // Keeps the bits set now but not before: with owned_ 0b001 and now 0b101 the result is 0b100,
    // runner 2. A bit that clears gives nothing.
    const unsigned bought = now & ~owned_;
    owned_ = now;
    if (!bought) return;
    for (int i = 0; i < GameData::kPriceCount; ++i)
        if (bought & (1u << i)) engine::Log::info("Runner " + std::to_string(i) + " bought.");
    if (Zemko::CoinProcAnim* b = burst.get()) b->Jump();
    if (SoundManager* s = SoundManager::instance.get()) {
        int index = -1;
        for (size_t i = 0; i < s->soundSFXClips.size(); ++i)
            if (s->soundSFXClips[i].name == "win") index = int(i);
        // Without a clip of that name one is appended, so later purchases find it in the list.
        if (index < 0) {
            index = int(s->soundSFXClips.size());
            s->soundSFXClips.push_back(engine::AudioClip{"win"});
        }
        s->CheckSoundOnOff(index, prefs().getInt("IsSoundOn"), true);
    }
}
