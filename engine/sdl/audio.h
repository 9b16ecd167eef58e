#pragma once
// The audio model through SDL2_mixer: every voice is a mixer channel playing a decoded clip, once
// or in a loop (the music), effects over it. Clips are decoded on first use and kept.
//
// With no sound device SDL does not fall back by itself and opening audio fails: open() then
// returns null after one log line, and the program runs muted.
#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine::sdl {

class MixerAudio : public AudioOutput {
public:
    static std::unique_ptr<MixerAudio> open();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    VoiceId start(const VoiceRequest& request) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    bool isPlaying(VoiceId voice) const override;
    void pauseAll() override;
    void resumeAll() override;

private:
    MixerAudio() = default;
    Mix_Chunk* chunk(const AudioClip& clip);
    int channelOf(VoiceId voice) const;

    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by path; null: failed, already logged
    std::vector<VoiceId> owner_;                          // voice playing on each channel
    VoiceId nextId_ = 1;
    bool paused_ = false;
};

}  // namespace engine::sdl
