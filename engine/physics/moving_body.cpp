#include "engine/physics/moving_body.h"

#include "engine/physics/physics_system.h"

namespace engine {

// Colliders look for their body again at the next sync.
void MovingBody::onEnable() { PhysicsSystem::of(world()).bodiesChanged(); }
void MovingBody::onDisable() { PhysicsSystem::of(world()).bodiesChanged(); }

}  // namespace engine
