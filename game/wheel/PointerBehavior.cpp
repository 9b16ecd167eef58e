/*
 * Hands the object's audio source its tick clip once at start; a missing source or an empty clip
 * leaves the pointer silent.
 */
#include "game/wheel/PointerBehavior.h"

namespace ZemkoFW {

void PointerBehavior::start() {
    audioSource = object().get<engine::AudioSource>();
    if (engine::AudioSource* s = audioSource.get(); s && !pointerHit.empty()) s->setClip(pointerHit);
}

void PointerBehavior::Hithandler() {
    engine::AudioSource* s = audioSource.get();
    if (s && !pointerHit.empty() && !s->isPlaying()) s->play();
}

}  // namespace ZemkoFW
