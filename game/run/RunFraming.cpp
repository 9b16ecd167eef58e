/*
 * Works out a target view from screen shape and course speed, then blends camera size and runner
 * offset towards it; start() uses a blend of 1 to jump there.
 */
#include "game/run/RunFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

// At speed 1 and 16:9, ahead is 9.4, the size stays 3.6 and the offset -3. A square view needs
// (1.5 + 9.4) / 2 = 5.45, with the offset at -3.95.
RunFraming::Framing RunFraming::For(float aspect, float speed) const {
    aspect = std::max(aspect, 0.05f);
    const float ahead = std::max(minAhead, aheadSeconds * std::max(speed, 0.0f)) + front;
    Framing f;
    f.size = std::max(baseSize, (behind + ahead) / (2.0f * aspect));
    const float half = f.size * aspect;
    f.offset = std::max(std::min(baseOffset, half - ahead), behind - half);
    return f;
}

void RunFraming::start() { apply(1.0f); }

void RunFraming::update() { apply(std::min(1.0f, easeRate * time().deltaTime)); }

void RunFraming::apply(float blend) {
    engine::Camera* cam = camera.get();
    if (!cam) return;
    const glm::vec2 screen = engine::RenderSystem::of(world()).screen().size();
    const Obstical* c = course.get();
    const Framing target = For(screen.x / screen.y, c ? c->cameraMoveSpeed : 0.0f);
    const float size = cam->orthographicSize() + (target.size - cam->orthographicSize()) * blend;
    if (size != cam->orthographicSize()) cam->setOrthographicSize(size);
    if (FollowCamera* r = runner.get()) r->offset += (target.offset - r->offset) * blend;
}
