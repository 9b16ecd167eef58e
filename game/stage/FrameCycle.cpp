/*
 * Derives the sprite from the total time elapsed, so slow frames skip sprites.
 */
#include "game/stage/FrameCycle.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/renderers.h"

void FrameCycle::update() {
    t_ += time().deltaTime;
    // Four sprites at 10 per second: 0.55 s gives 5 % 4, sprite 1.
    const size_t i = static_cast<size_t>(t_ * fps_) % sprites_.size();
    if (auto* r = object().get<engine::SpriteRenderer>()) r->setSprite(sprites_[i]);
}
