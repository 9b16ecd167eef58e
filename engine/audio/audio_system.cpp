/*
 * Owns the clip library and the output, and links them to the sources that registered themselves
 * by playing. Sources are held as raw pointers, so each must remove itself before it dies. Both
 * constructors and setOutput put a NullAudioOutput in place of null, so output_ can be used
 * without a check.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

AudioSystem::AudioSystem() : output_(std::make_unique<NullAudioOutput>()) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output_(output ? std::move(output) : std::make_unique<NullAudioOutput>()) {}

AudioSystem::~AudioSystem() {
    // The world frees its objects before its systems; a source left over lets go all the same.
    for (AudioSource* s : sources_) {
        s->forgetVoices();
        // With system_ null, the source's destructor will not call into this destroyed system.
        s->system_ = nullptr;
    }
}

AudioSystem& AudioSystem::of(World& world) {
    if (auto* s = world.system<AudioSystem>()) return *s;
    return world.addSystem<AudioSystem>();
}

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> output) {
    // Done while the old output still exists, because the voice ids mean something only to it. The
    // sources stay registered.
    for (AudioSource* s : sources_) s->stopVoices();
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    // The pause state lives here as well, so a new output set during a pause starts out paused.
    if (paused_) output_->pauseAll();
}

AudioClip AudioSystem::clip(std::string_view name) {
    if (const AudioClip* c = library_.find(name)) return *c;
    reportMissing(name);
    return AudioClip{std::string(name)};
}

const AudioClip* AudioSystem::resolve(const AudioClip& clip) {
    if (const AudioClip* c = library_.find(clip.name)) return c;
    reportMissing(clip.name);
    return nullptr;
}

void AudioSystem::reportMissing(std::string_view name) {
    // The insertion succeeds only the first time a name is seen, which limits the log to one line
    // per name.
    if (missingLogged_.emplace(name).second) Log::error("Audio clip not found: " + std::string(name));
}

void AudioSystem::pauseAll() {
    paused_ = true;
    output_->pauseAll();
}

void AudioSystem::resumeAll() {
    paused_ = false;
    output_->resumeAll();
}

void AudioSystem::applicationPaused(World&, bool paused) {
    if (paused)
        pauseAll();
    else
        resumeAll();
}

void AudioSystem::postUpdate(World& world) {
    // Advancing first lets the sources drop, in the same frame, the voices that end in it.
    output_->advance(world.time().deltaTime);
    for (AudioSource* s : sources_) s->pruneEnded();
}

void AudioSystem::add(AudioSource& s) {
    if (s.system_) return;
    s.system_ = this;
    s.index_ = sources_.size();
    sources_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
    if (s.system_ != this) return;
    AudioSource* last = sources_.back();
    // Fills the gap with the last source, so removal takes constant time but does not keep the
    // order: removing A from A, B, C leaves C, B. If s is itself the last, it is written over
    // itself and then popped.
    sources_[s.index_] = last;
    last->index_ = s.index_;
    sources_.pop_back();
    s.system_ = nullptr;
}

}  // namespace engine
