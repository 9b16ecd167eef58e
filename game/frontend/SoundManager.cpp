/*
 * Applies the stored switches: music starts or stops the audio source, effects play once through
 * that same source, and vibration goes to the device. start fills in the defaults on a first run,
 * then applies what is stored. The switch calls write first and then read the store back, so the
 * stored value decides what happens; in an auto-loaded call the value passed in has no effect.
 */
#include "game/frontend/SoundManager.h"

#include <string>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/prefs/pref_store.h"

engine::Ref<SoundManager> SoundManager::instance;

namespace {
constexpr const char* kFirstStart = "IsGameStartedFirstTime";
constexpr const char* kMusic = "IsMusicOn";
constexpr const char* kSound = "IsSoundOn";
constexpr const char* kVibration = "IsVibrationOn";
}  // namespace

void SoundManager::awake() { engine::keepSingleInstance(instance, *this); }

void SoundManager::start() {
    engine::PrefStore& p = prefs();
    // The marker is written along with the three switches, so later starts keep the player's own
    // choices.
    if (p.getInt(kFirstStart) == 0) {
        p.setInt(kFirstStart, 1);
        p.setInt(kMusic, 1);
        p.setInt(kSound, 1);
        p.setInt(kVibration, 1);
    }
    CheckMusicOnOff(p.getInt(kMusic), true);
    CheckSoundOnOff(-1, p.getInt(kSound), true);
    CheckVibrationOnOff(p.getInt(kVibration), true);
}

void SoundManager::CheckMusicOnOff(int IsMusicOn, bool IsAutoLoaded) {
    if (!IsAutoLoaded) prefs().setInt(kMusic, IsMusicOn);
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        engine::Log::error("SoundManager has no audio source for the music.");
        return;
    }
    const bool on = prefs().getInt(kMusic) == 1;
    // Acts only on a difference, so music already playing does not restart when the settings popup
    // applies the switch again.
    if (on && !source->isPlaying())
        source->play();
    else if (!on && source->isPlaying())
        source->stop();
}

void SoundManager::CheckSoundOnOff(int soundClipIndex, int IsSoundOn, bool IsAutoLoaded) {
    if (!IsAutoLoaded) prefs().setInt(kSound, IsSoundOn);
    // Index -1 leaves quietly here; another index outside the list is logged below, but only while
    // sound is on.
    if (soundClipIndex == -1 || prefs().getInt(kSound) != 1) return;
    if (soundClipIndex < 0 || soundClipIndex >= static_cast<int>(soundSFXClips.size())) {
        engine::Log::error("SoundManager has no effect clip " + std::to_string(soundClipIndex) + ".");
        return;
    }
    if (engine::AudioSource* source = audioSource.get())
        source->playOneShot(soundSFXClips[static_cast<size_t>(soundClipIndex)]);
    else
        engine::Log::error("SoundManager has no audio source for the effects.");
}

void SoundManager::HapticTick() {
    if (prefs().getInt(kVibration) == 1) device().hapticTick();
}

void SoundManager::CheckVibrationOnOff(int IsVibrationOn, bool IsAutoLoaded) {
    if (!IsAutoLoaded) prefs().setInt(kVibration, IsVibrationOn);
    if (!IsAutoLoaded && prefs().getInt(kVibration) == 1) device().vibrate();
}
