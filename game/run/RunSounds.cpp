/*
 * Compares the run's state with that of the frame before and plays a clip for each difference: the
 * side flipped, the coin count higher, the run over. start() takes the controller's values as the
 * baseline, so coins already held make no sound.
 */
#include "game/run/RunSounds.h"

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/frontend/SoundManager.h"
#include "game/run/Collectoranddestroyer.h"

void RunSounds::start() {
    if (const GameController* gc = controller.get()) {
        coins_ = gc->coinCount;
        lower_ = gc->switchDirection;
    }
}

void RunSounds::update() {
    if (const GameController* gc = controller.get()) {
        if (gc->switchDirection != lower_) {
            play("flip");
            if (SoundManager* s = SoundManager::instance.get()) s->HapticTick();
        }
        lower_ = gc->switchDirection;
        // Several coins gained in one frame, say from 3 to 5, play the clip once; a falling count
        // only moves the baseline.
        if (gc->coinCount > coins_) play("coin");
        coins_ = gc->coinCount;
    }
    if (Collectoranddestroyer::isGameOver && !over_) play("death");
    over_ = Collectoranddestroyer::isGameOver;
}

void RunSounds::Play(engine::World& world, const char* clip) {
    SoundManager* s = SoundManager::instance.get();
    if (!s) return;
    int index = -1;
    for (size_t i = 0; i < s->soundSFXClips.size(); ++i)
        if (s->soundSFXClips[i].name == clip) index = int(i);
    // An unlisted name is appended once; later calls find it by name.
    if (index < 0) {
        index = int(s->soundSFXClips.size());
        s->soundSFXClips.push_back(engine::AudioClip{clip});
    }
    // Auto-loaded: plays when sound is on and writes nothing.
    s->CheckSoundOnOff(index, world.prefs().getInt("IsSoundOn"), true);
}
