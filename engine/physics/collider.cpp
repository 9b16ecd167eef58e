/*
 * Ties colliders to the physics system and works out box geometry. Enabling a collider registers
 * it; after that the setters only flag and queue a change, which reaches the physics shape at the
 * system's next sync. Bounds are computed straight from the current transform, so they can be
 * ahead of that shape.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/world.h"
#include "engine/physics/moving_body.h"
#include "engine/physics/physics_system.h"

namespace engine {

uint64_t Collider::nextSerial() {
    static uint64_t next = 1;  // frame thread only
    return next++;
}

// The system keeps raw pointers to its colliders, so none may outlive this. After an earlier
// onDisable, system_ is already null.
Collider::~Collider() {
    if (system_) system_->remove(*this);
}

void Collider::shapeChanged() {
    dirty_ = true;
    if (system_) system_->shapeChanged(*this);
}

void Collider::setIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    // Stays set until the shape is next placed successfully, so a flip made while the box is
    // invalid is not lost.
    refilter_ = true;
    shapeChanged();
}

void Collider::setOffset(glm::vec2 offset) {
    offset_ = offset;
    shapeChanged();
}

// A disabled or destroyed body does not end the search: an enabled one further up still counts.
MovingBody* Collider::attachedBody() const {
    for (const Object* o = &object(); o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* body = dynamic_cast<MovingBody*>(b.get()); body && body->alive() && body->enabled()) return body;
    return nullptr;
}

void Collider::onEnable() { PhysicsSystem::of(world()).add(*this); }

void Collider::onDisable() {
    if (system_) system_->remove(*this);
}

// ---- BoxCollider ------------------------------------------------------------------------------

BoxCollider::BoxCollider(glm::vec2 size, glm::vec2 offset) : size_(size) { setOffset(offset); }

void BoxCollider::setSize(glm::vec2 size) {
    size_ = size;
    shapeChanged();
}

bool BoxCollider::localCorners(std::array<glm::vec2, 4>& out) const {
    // NaN fails these comparisons as well.
    if (!(size_.x > 0.0f && size_.y > 0.0f && std::isfinite(size_.x) && std::isfinite(size_.y))) return false;
    if (!std::isfinite(offset().x) || !std::isfinite(offset().y)) return false;
    const glm::vec2 h = size_ * 0.5f;
    const glm::vec2 c = offset();
    // Size 2 x 4 at offset (1, 0) gives (0,-2), (2,-2), (2,2), (0,2). Outward edge normals in
    // place() depend on this order.
    out = {c + glm::vec2(-h.x, -h.y), c + glm::vec2(h.x, -h.y), c + glm::vec2(h.x, h.y), c + glm::vec2(-h.x, h.y)};
    return true;
}

std::string BoxCollider::badShapeMessage() const {
    std::ostringstream s;
    s << "The box collider on \"" << object().name() << "\" has the size " << size_.x << " x " << size_.y
      << " and offset " << offset().x << ", " << offset().y
      << "; a box needs a positive, finite width and height, so it takes no part in physics.";
    return s.str();
}

Bounds BoxCollider::bounds() const {
    const glm::mat4& m = transform().localToWorld();
    std::array<glm::vec2, 4> corners;
    if (!localCorners(corners)) {
        // No valid box: empty bounds at its centre, so widths read 0 rather than NaN.
        const glm::vec2 c = std::isfinite(offset().x) && std::isfinite(offset().y) ? offset() : glm::vec2(0.0f);
        const glm::vec2 p = glm::vec2(m * glm::vec4(c, 0.0f, 1.0f));
        return {p, p};
    }
    Bounds b;
    for (size_t i = 0; i < corners.size(); ++i) {
        const glm::vec2 p = glm::vec2(m * glm::vec4(corners[i], 0.0f, 1.0f));
        // The first corner seeds both limits; starting from the default zeros would stretch the
        // box to the world origin.
        b.min = i == 0 ? p : glm::min(b.min, p);
        b.max = i == 0 ? p : glm::max(b.max, p);
    }
    return b;
}

}  // namespace engine
