#pragma once
// The pointer at the top of the wheel: its flapping animation calls Hithandler() at every tick,
// which plays the tick sound unless the last one still plays.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace ZemkoFW {

class PointerBehavior : public engine::Behaviour {
public:
    engine::AudioClip pointerHit;  // template setting

    void Hithandler();

protected:
    void start() override;

private:
    engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace ZemkoFW
