#pragma once
// The world's sound: the clip library, the output the voices go to, and the per-frame step that
// lets the output move on and the sources notice clips that ended.
//
// The output is a NullAudioOutput until the back end sets its own. Its postUpdate (frame step 10)
// advances the output by the frame time, so in headless runs a clip of known length ends after that
// many seconds of game time.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;

class AudioSystem : public System {
public:
    AudioSystem();
    explicit AudioSystem(std::unique_ptr<AudioOutput> output);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The world's audio system, added when missing.
    static AudioSystem& of(World& world);

    AudioLibrary& library() { return library_; }
    const AudioLibrary& library() const { return library_; }

    AudioOutput& output() { return *output_; }
    // The output when it is a NullAudioOutput (headless runs, tests), else null.
    NullAudioOutput* nullOutput() { return dynamic_cast<NullAudioOutput*>(output_.get()); }
    // Replaces the output (null: a fresh NullAudioOutput). Everything playing on the old one stops.
    void setOutput(std::unique_ptr<AudioOutput> output);

    // A clip of the library by name. An unknown name logs an error (once per name) and gives a clip
    // of that name that plays nothing.
    AudioClip clip(std::string_view name);

    // Pauses and resumes every voice. The application's pause does it for every back end.
    void pauseAll();
    void resumeAll();
    bool paused() const { return paused_; }

    void postUpdate(World& world) override;
    void applicationPaused(World& world, bool paused) override;

    // Sources that played since they were last enabled (they register at their first play).
    size_t sourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    void add(AudioSource& s);
    void remove(AudioSource& s);
    // The library's entry for a clip; null (after logging once per name) when it is not there.
    const AudioClip* resolve(const AudioClip& clip);
    void reportMissing(std::string_view name);

    AudioLibrary library_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<AudioSource*> sources_;
    std::unordered_set<std::string> missingLogged_;
    bool paused_ = false;
};

}  // namespace engine
