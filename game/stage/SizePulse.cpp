/*
 * Sets the rectangle's size each frame from a cosine of the accumulated time.
 */
#include "game/stage/SizePulse.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/rect.h"

void SizePulse::update() {
    t_ += time().deltaTime;
    // k goes from 0 to 1 and back: 0 at the start, 0.5 after a quarter period, 1 at half.
    const float k = 0.5f - 0.5f * std::cos(t_ * 6.2831853f / period_);
    if (auto* r = object().get<engine::UIRect>()) r->setSize(low_ + (high_ - low_) * k);
}
