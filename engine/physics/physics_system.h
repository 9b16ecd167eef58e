#pragma once
// The world's 2D trigger physics (Box2D underneath; 1 world unit = 1 metre).
//
// Where contacts happen in the frame: the system's preUpdate (frame step 5, before start() and
// update()) first syncs every collider whose transform, size, offset or trigger flag changed since
// the last step (the transforms tell it which moved: still colliders cost nothing), then steps, then delivers the
// contacts that began in that step, on the frame thread. So a collider moved by code during a frame is in its new place
// for the next frame's step, and a contact caused by that move is heard at the start of the next frame.
//
// Delivery: contacts in their colliders' creation order (by the earlier-created collider of each
// pair, then the later). For each, onTriggerEnter(other) of every behaviour on the earlier-created
// collider's object, then on the other's. Disabled behaviours hear it too (a hook may switch its
// own behaviour on). A side whose collider was destroyed, hidden or disabled by an earlier hook is
// skipped; hooks may destroy, hide or create objects freely.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

class Collider;

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The world's physics system, added when missing.
    static PhysicsSystem& of(World& world);

    // Sync, step, deliver (see above).
    void preUpdate(World& world) override;

    // Brings every changed collider into place now, without stepping (point queries made later in
    // the same frame then see code moves made earlier in it).
    void syncTransforms();

    // Colliders taking part whose shape holds the world point (edges included), front-most first:
    // smaller world z of the collider's object first (the camera looks along +z, so smaller z is
    // nearer), equal z: the later created collider first. Positions are those of the last sync.
    // The pointers stay valid until the end of the frame; keep Ref<Collider> beyond it.
    void overlapPointAll(glm::vec2 point, std::vector<Collider*>& out) const;
    std::vector<Collider*> overlapPointAll(glm::vec2 point) const;
    Collider* overlapPoint(glm::vec2 point) const;  // the front-most one, or null

    size_t colliderCount() const { return colliders_.size(); }  // enabled colliders on shown objects

private:
    friend class Collider;
    friend class MovingBody;
    struct Box2D;

    void add(Collider& c);
    void remove(Collider& c);
    void bodiesChanged() { ++bodyGeneration_; }
    void shapeChanged(Collider& c);
    void makeBody(Collider& c);
    void sync(Collider& c, bool force);
    void syncObject(Object& o);
    bool place(Collider& c);
    void deliver(Collider& self, Collider& other);

    std::unique_ptr<Box2D> b2_;
    std::vector<Collider*> colliders_;
    struct Contact {
        Ref<Collider> a, b;  // a created before b
        uint64_t serialA, serialB;
    };
    std::vector<Contact> begun_;  // filled during the step
    std::vector<Contact> delivering_;
    std::vector<Ref<Behaviour>> hearers_;  // deliver's, reused
    std::vector<Transform*> moved_;        // syncTransforms', reused
    std::vector<Ref<Collider>> reshaped_;  // colliders whose own settings changed
    World* world_ = nullptr;               // of the first collider added
    uint32_t bodyGeneration_ = 1;
    uint32_t syncedGeneration_ = 1;  // every collider was synced at this body generation
};

}  // namespace engine
