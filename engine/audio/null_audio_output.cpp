/*
 * Simulates playback without sound: start records a voice, advance adds frame time to it and
 * erases it when it is over, and the queries read those records. The start counts and one-shot
 * names are kept apart from the voices, so they remain after a voice ends.
 */
#include <algorithm>

#include "engine/audio/audio_output.h"

namespace engine {

VoiceId NullAudioOutput::start(const VoiceRequest& request) {
    const VoiceId id = nextId_++;
    // 0 means no voice, so the counter skips it when it wraps around.
    if (nextId_ == 0) nextId_ = 1;
    voices_.push_back(
        {id, request.clip.name, request.loop, request.oneShot, request.volume, 0.0f, request.clip.duration});

    auto it = std::find_if(starts_.begin(), starts_.end(), [&](const auto& s) { return s.first == request.clip.name; });
    if (it == starts_.end())
        starts_.emplace_back(request.clip.name, 1);
    else
        ++it->second;

    if (request.oneShot) {
        ++oneShots_;
        if (lastOneShots_.size() < keep_) {
            lastOneShots_.push_back(request.clip.name);
        } else if (keep_ > 0) {
            // Once full, the oldest name is overwritten: with room for 3, a, b, c, d leaves d, b,
            // c and the oldest at index 1. The keep_ test above also prevents a modulo by zero.
            lastOneShots_[oldestShot_] = request.clip.name;
            oldestShot_ = (oldestShot_ + 1) % keep_;
        }
    }
    return id;
}

std::deque<std::string> NullAudioOutput::lastOneShots() const {
    // Unrolls the ring from the oldest name to the end, then from the start: d, b, c with the
    // oldest at 1 gives b, c, d.
    std::deque<std::string> out(lastOneShots_.begin() + long(oldestShot_), lastOneShots_.end());
    out.insert(out.end(), lastOneShots_.begin(), lastOneShots_.begin() + long(oldestShot_));
    return out;
}

void NullAudioOutput::stop(VoiceId voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void NullAudioOutput::setVolume(VoiceId voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = volume;
}

void NullAudioOutput::advance(float seconds) {
    if (paused_) return;
    for (Voice& v : voices_) v.elapsed += seconds;
    // An unknown length of -1 counts as 0, so such a voice ends at the first advance. A 1 second
    // clip advanced by 0.25 ends on the fourth call.
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.elapsed >= std::max(v.duration, 0.0f); });
}

// The pointer refers into the vector, so start, stop or advance may invalidate it.
const NullAudioOutput::Voice* NullAudioOutput::findVoice(VoiceId voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

bool NullAudioOutput::playingClip(std::string_view clip) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip == clip; });
}

uint64_t NullAudioOutput::startCount(std::string_view clip) const {
    for (const auto& [name, n] : starts_)
        if (name == clip) return n;
    return 0;
}

}  // namespace engine
