#pragma once
// The three player switches (music, sound effects, vibration), kept in the preference store; the
// background music and the effect clips through one audio source; the device's vibration.
//
// Each switch call takes its value and IsAutoLoaded. Auto-loaded (start, the settings popup
// opening): only what is stored is applied, nothing is written and nothing vibrates (those callers
// pass no effect clip). Otherwise (a change, the game over): the value is stored first, then
// applied with its feedback. A switch is on only when it holds exactly 1.
//
// The first manager lives across scene loads; a copy that a reloaded scene brings destroys itself.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"

class SoundManager : public engine::Behaviour {
public:
    static engine::Ref<SoundManager> instance;

    // Scene settings: the source that plays the music (its own clip) and the effects.
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::AudioClip> soundSFXClips;  // by index; 0 is the switches' click

    void CheckMusicOnOff(int IsMusicOn, bool IsAutoLoaded);
    // soundClipIndex -1 plays nothing.
    void CheckSoundOnOff(int soundClipIndex, int IsSoundOn, bool IsAutoLoaded);
    void CheckVibrationOnOff(int IsVibrationOn, bool IsAutoLoaded);
    // A light haptic tick (a flip) when vibration is on; nothing is stored.
    void HapticTick();

protected:
    void awake() override;
    void start() override;
};
