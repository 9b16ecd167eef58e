#pragma once
// The audio model through SDL2_mixer: every voice is a mixer channel playing a decoded clip, once
// or in a loop, effects over it; the music (a compressed file played in a loop) is the mixer's music
// stream instead, decoded a little in each mix. SDL_mixer decodes a compressed file whole while it
// holds its audio lock (26 ms for ours), and every sound call of the frame and the device's own
// mixing wait for that lock. Clips are decoded on first use and kept; the clips named when the
// device opens are decoded ahead (the music's stream opened) on a thread of their own, a loop
// waiting for its clip starting once it is in.
//
// Opening the sound device can take a while (and with no device SDL tries every driver before it
// gives up), so the output is made closed and opened once the first frame is out. Until then it
// keeps the voices it is asked for: loops (the music) start when the device opens, effects asked
// for before that are dropped. With no sound device SDL does not fall back by itself and opening
// fails: openDevice() then writes one log line and returns false, and the program runs muted.
#include <SDL2/SDL_mixer.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine::sdl {

class MixerAudio : public AudioOutput {
public:
    MixerAudio() = default;
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens SDL's audio and the mixer. False (after one log line) when there is no sound device.
    // `ahead`: sound files to decode off the frame thread (in a browser, on first use as the rest).
    bool openDevice(std::vector<std::string> ahead = {});
    bool isOpen() const { return open_; }

    VoiceId start(const VoiceRequest& request) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    bool isPlaying(VoiceId voice) const override;
    void pauseAll() override;
    void resumeAll() override;
    void advance(float seconds) override;

private:
    struct Waiting {
        VoiceId id;
        AudioClip clip;
        float volume;
    };
    // A file decoded (a chunk) or opened as a stream (music), or the reason it is neither.
    struct Decoded {
        std::string path;
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
        std::string error;
    };
    // Decodes one sound file, or opens it as a stream; a missing file (or a FIFO in its place) is
    // not opened.
    static Decoded decode(const std::string& path, bool stream);
    // The clip decoded, or opened as a stream; null when it cannot be (told once).
    Mix_Chunk* chunk(const AudioClip& clip);
    Mix_Music* stream(const AudioClip& clip);
    Decoded loaded(const AudioClip& clip, bool stream);
    // Whether `path` is still being decoded ahead (collects what the decoder finished).
    bool decodingAhead(const std::string& path);
    void collect();
    void startWaiting();
    void stopDecoder();
    int channelOf(VoiceId voice) const;
    bool play(const AudioClip& clip, bool loop, float volume, VoiceId id);

    std::unordered_map<std::string, Mix_Chunk*> chunks_;   // by path; null: failed, already logged
    std::unordered_map<std::string, Mix_Music*> streams_;  // the same for streams
    VoiceId streamVoice_ = 0;                              // the loop playing on the music stream
    std::vector<VoiceId> owner_;                           // voice playing on each channel
    std::vector<Waiting> waiting_;                         // loops asked for before the device opened
    VoiceId nextId_ = 1;
    bool open_ = false;
    bool paused_ = false;

    std::thread decoder_;
    std::mutex mutex_;
    std::condition_variable decodedOne_;
    std::vector<std::string> ahead_;                         // still to come from the decoder (frame thread's copy)
    std::vector<Decoded> decoded_;                           // finished, not collected yet (under mutex_)
    std::unordered_map<std::string, std::string> unlogged_;  // failed ahead, not asked for yet: why
    bool stopping_ = false;                                  // under mutex_
};

}  // namespace engine::sdl
