/*
 * Turns play calls into voices on the audio system's output and keeps only their ids. The first
 * play registers the source through attach, which sets system_; disabling or destroying it stops
 * the voices and unregisters it. Code that reaches the output therefore needs system_ to be set.
 * The system calls pruneEnded each frame to drop the ids of voices that ended.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

AudioSource::~AudioSource() {
    if (system_) {
        // Must come before remove, which clears the system_ that stopVoices uses.
        stopVoices();
        system_->remove(*this);
    }
}

void AudioSource::setVolume(float v) {
    volume_ = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN reads as silence
    if (!system_) return;
    AudioOutput& out = system_->output();
    if (voice_) out.setVolume(voice_, outputVolume(1.0f));
    // Each one-shot keeps its own scale, so its level can be worked out again: scale 0.5 at volume
    // 0.8 gives 0.4.
    for (const OneShot& s : oneShots_) out.setVolume(s.id, outputVolume(s.scale));
}

void AudioSource::setMute(bool on) {
    mute_ = on;
    // Sends the levels out again. outputVolume gives 0 while muted and volume_ is untouched, so
    // unmuting restores the old level.
    setVolume(volume_);
}

bool AudioSource::attach() {
    if (!isActiveAndEnabled()) {
        if (!warnedDisabled_) Log::error("Can not play a disabled audio source on " + object().name());
        warnedDisabled_ = true;
        return false;
    }
    if (!system_) AudioSystem::of(world()).add(*this);
    return true;
}

void AudioSource::play() {
    if (!attach()) return;
    AudioOutput& out = system_->output();
    // The id is cleared along with the stop, so the source reads as not playing if the clip below
    // is empty, missing or fails to start.
    if (voice_) out.stop(std::exchange(voice_, 0));
    if (clip_.empty()) return;
    if (const AudioClip* c = system_->resolve(clip_)) voice_ = out.start({*c, loop_, false, outputVolume(1.0f)});
}

void AudioSource::stop() {
    if (system_) stopVoices();
}

bool AudioSource::isPlaying() const { return voice_ && system_ && system_->output().isPlaying(voice_); }

void AudioSource::playOneShot(const AudioClip& clip, float volumeScale) {
    if (clip.empty() || !attach()) return;
    const float scale = volumeScale >= 0.0f ? volumeScale : 0.0f;
    const AudioClip* c = system_->resolve(clip);
    if (!c) return;
    pruneEnded();                                         // keeps the list as short as what actually plays
    if (oneShots_.capacity() == 0) oneShots_.reserve(8);  // once: steady frames do not grow it
    // An id of 0 means the voice did not start, so it is not kept.
    if (const VoiceId id = system_->output().start({*c, false, true, outputVolume(scale)}))
        oneShots_.push_back({id, scale});
}

size_t AudioSource::oneShotsPlaying() const {
    if (!system_) return 0;
    const AudioOutput& out = system_->output();
    return static_cast<size_t>(
        std::count_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return out.isPlaying(s.id); }));
}

void AudioSource::onDisable() {
    if (!system_) return;
    stopVoices();
    system_->remove(*this);
}

void AudioSource::stopVoices() {
    AudioOutput& out = system_->output();
    if (voice_) out.stop(std::exchange(voice_, 0));
    for (const OneShot& s : oneShots_) out.stop(s.id);
    oneShots_.clear();
}

// Drops the ids without calling the output, unlike stopVoices, for use while the audio system is
// being destroyed.
void AudioSource::forgetVoices() {
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::pruneEnded() {
    const AudioOutput& out = system_->output();
    if (voice_ && !out.isPlaying(voice_)) voice_ = 0;
    std::erase_if(oneShots_, [&](const OneShot& s) { return !out.isPlaying(s.id); });
}

}  // namespace engine
