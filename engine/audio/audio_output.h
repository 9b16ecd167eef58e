#pragma once
// Where the sound goes: a set of voices, each one clip playing once or in a loop.
//
// The desktop back end implements AudioOutput with SDL2_mixer. NullAudioOutput plays nothing but
// keeps the state of every voice, moving only with frame time, so headless runs stay deterministic
// and tests can ask what plays.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = uint32_t;  // 0: no voice

struct VoiceRequest {
    const AudioClip& clip;  // as the library has it (path and length filled in when known)
    bool loop = false;
    bool oneShot = false;  // played over a source's clip (AudioSource::playOneShot)
    float volume = 1.0f;   // 0..1, mute already applied
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts a voice; 0 when it could not start (the output logs why).
    virtual VoiceId start(const VoiceRequest& request) = 0;
    // Unknown, stopped or ended voices are ignored.
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    // True from start until the voice is stopped or a non-looping voice reaches its end. A paused
    // voice still plays.
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Once per frame, with the frame time.
    virtual void advance(float /*seconds*/) {}
};

class NullAudioOutput : public AudioOutput {
public:
    struct Voice {
        VoiceId id = 0;
        std::string clip;
        bool loop = false;
        bool oneShot = false;
        float volume = 1.0f;
        float elapsed = 0.0f;    // seconds played
        float duration = -1.0f;  // negative: unknown, a non-looping voice then ends at the next advance
    };

    // Keeps the names of the last `keepOneShots` one-shots.
    explicit NullAudioOutput(size_t keepOneShots = 16) : keep_(keepOneShots) {
        lastOneShots_.reserve(keep_);
        voices_.reserve(16);
    }

    VoiceId start(const VoiceRequest& request) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    bool isPlaying(VoiceId voice) const override { return findVoice(voice) != nullptr; }
    void pauseAll() override { paused_ = true; }
    void resumeAll() override { paused_ = false; }
    // Non-looping voices that reach their end are removed; nothing moves while paused.
    void advance(float seconds) override;

    // What plays now, in start order.
    const std::vector<Voice>& voices() const { return voices_; }
    const Voice* findVoice(VoiceId voice) const;
    bool playingClip(std::string_view clip) const;
    bool paused() const { return paused_; }
    // Voices ever started of a clip, one-shots included.
    uint64_t startCount(std::string_view clip) const;
    // One-shots ever started, and the names of the last ones, oldest first.
    uint64_t oneShotCount() const { return oneShots_; }
    std::deque<std::string> lastOneShots() const;  // oldest first

private:
    std::vector<Voice> voices_;
    std::vector<std::pair<std::string, uint64_t>> starts_;  // per clip name, few names
    std::vector<std::string> lastOneShots_;  // a ring of keep_ names from oldestShot_ (allocates only while it fills)
    size_t oldestShot_ = 0;
    size_t keep_;
    uint64_t oneShots_ = 0;
    VoiceId nextId_ = 1;
    bool paused_ = false;
};

}  // namespace engine
