/*
 * Moves the spawners to the right of the view and shifts their active clouds by the distance the
 * camera went since the last update, so both follow the camera.
 */
#include "game/run/SkyFollow.h"

#include "engine/core/object.h"

void SkyFollow::update() {
    const engine::Camera* c = camera.get();
    if (!c) return;
    const float x = cameraX();
    const float dx = x - last_;
    last_ = x;
    const float half = halfView(*c);
    for (const auto& ref : spawners) {
        CloudSpawnner* s = ref.get();
        if (!s) continue;
        if (s->transform().position().x != x + half + margin) s->transform().setPositionX(x + half + margin);
        for (const auto& cloudRef : s->clouds) {
            engine::Object* cloud = cloudRef.get();
            if (!cloud || !cloud->activeSelf()) continue;
            engine::Transform& t = cloud->transform();
            const float cx = t.position().x + dx;
            // With x at 10, half at 3 and a margin of 1.8, clouds hide below 5.2 and spawners
            // stand at 14.8.
            if (cx < x - half - margin)
                cloud->setActive(false);
            else if (dx != 0.0f)
                t.setPositionX(cx);
        }
    }
}
