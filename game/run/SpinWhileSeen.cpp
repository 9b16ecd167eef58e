/*
 * Switches a segment's spinners as its span enters or leaves the widened view; start() turns them
 * off, and update() calls apply() only when the answer changes.
 */
#include "game/run/SpinWhileSeen.h"

#include "engine/core/object.h"
#include "engine/render/render_system.h"

void SpinWhileSeen::start() {
    screen_ = &engine::RenderSystem::of(world()).screen();
    apply(false);
}

void SpinWhileSeen::update() {
    if (!camera_) camera_ = engine::Camera::main(world());
    const engine::Camera* cam = camera_.get();
    if (!cam) return;
    const glm::vec2 screen = screen_->size();
    const float half = cam->orthographicSize() * screen.x / screen.y + kSeenMargin;
    const float camX = cam->transform().position().x;
    const float x = transform().position().x;
    // With the camera at 0 and half at 6, a segment 10 wide counts as seen for x between -16 and
    // 6.
    const bool seen = x < camX + half && x + width > camX - half;
    if (seen != seen_) apply(seen);
}

void SpinWhileSeen::apply(bool on) {
    seen_ = on;
    for (const auto& r : spins)
        if (Rotate* spin = r.get()) spin->setEnabled(on);
    for (const auto& r : xpSpins)
        if (MikeBlinking* spin = r.get()) spin->SetSeen(on);
}
