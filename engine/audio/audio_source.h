#pragma once
// A component that plays sound: one clip of its own (play, stop, isPlaying), optionally looping,
// and any number of one-shots played over it.
//
// The clip plays through the world's AudioSystem. A clip that is not in the library plays nothing
// (the error is logged once per name). Hiding, disabling or destroying the source stops everything
// it plays; it does not start again by itself when shown.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/behaviour.h"

namespace engine {

class AudioSystem;

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    explicit AudioSource(AudioClip clip, bool loop = false) : clip_(std::move(clip)), loop_(loop) {}
    ~AudioSource() override;

    const AudioClip& clip() const { return clip_; }
    void setClip(AudioClip clip) { clip_ = std::move(clip); }  // takes effect at the next play()
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }  // takes effect at the next play()
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1; applies to what plays now as well
    bool mute() const { return mute_; }
    void setMute(bool on);  // what plays keeps playing, silent

    // Plays the clip from its beginning, replacing the source's own clip if it plays; one-shots go on.
    // Nothing plays while the source is disabled or hidden, or when it has no clip.
    void play();
    // Stops the clip and the one-shots.
    void stop();
    // Whether the source's own clip plays (one-shots do not count): false after stop() and once a
    // clip that does not loop reaches its end.
    bool isPlaying() const;
    // Plays a clip once over whatever the source plays, without stopping it.
    void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    size_t oneShotsPlaying() const;

protected:
    void onDisable() override;

private:
    friend class AudioSystem;
    bool attach();  // registers with the world's audio system; false when the source may not play
    void stopVoices();
    void forgetVoices();  // the output went away
    void pruneEnded();
    float outputVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }

    AudioClip clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool warnedDisabled_ = false;

    AudioSystem* system_ = nullptr;  // set while registered
    size_t index_ = 0;               // place in the system's list
    VoiceId voice_ = 0;              // the own clip
    struct OneShot {
        VoiceId id;
        float scale;
    };
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
