/*
 * Runs one endless rotation tween, whose handle SetSeen uses to switch the off-screen mode.
 */
#include "game/run/MikeBlinking.h"

#include "engine/core/log.h"

void MikeBlinking::start() {
    engine::TransformTweens& tweens = engine::TransformTweens::of(world());
    if (tweens.isTweening(transform())) tweens.kill(transform());
    // FastBeyond360 keeps the whole turn; the shortest way to 360 degrees would be no turn.
    spin_ =
        tweens
            .rotateTo(transform(), {0.0f, 360.0f, 0.0f}, 3.0f, engine::Ease::Linear, engine::RotateMode::FastBeyond360)
            .setLoops(-1, engine::LoopType::Restart)
            .onKill([] { engine::Log::info("Tween killed or completed"); })
            .setOffScreen(!seen_);
}

void MikeBlinking::SetSeen(bool seen) {
    seen_ = seen;
    spin_.setOffScreen(!seen);
}
