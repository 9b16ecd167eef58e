/*
 * Lowers the image's alpha from 1 to 0 over the duration, then deactivates the object.
 */
#include "game/stage/FadeIn.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"

void FadeIn::start() {
    if (auto* image = object().get<engine::Image>()) image->setColor(image->color().withAlpha(1.0f));
}

void FadeIn::update() {
    // Unscaled time keeps the fade running while game time is slowed or stopped.
    elapsed_ += time().unscaledDeltaTime;
    // A duration of zero clears at the first update.
    const float alpha = duration > 0.0f ? std::max(0.0f, 1.0f - elapsed_ / duration) : 0.0f;
    if (auto* image = object().get<engine::Image>()) image->setColor(image->color().withAlpha(alpha));
    if (alpha <= 0.0f) object().setActive(false);
}
