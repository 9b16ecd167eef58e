#pragma once
// 2D trigger colliders.
//
// A collider follows its object's world transform: position, rotation about z and scale x/y
// (turns about x or y squash it, as they squash a flat sprite). A negative scale mirrors it, the
// offset with it; a zero scale leaves it without area, and it takes no part until the scale comes
// back. Two colliders meet when their shapes start to overlap (touching edges count) and at least
// one of them belongs to a moving body (a MovingBody on its object or a parent); two still
// colliders never meet, nor do two colliders of the same moving body. Then every behaviour on the
// two colliders' own objects (not their parents) hears onTriggerEnter(other collider); see
// PhysicsSystem for when. Hidden or disabled colliders take no part; shown again, they meet again.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/behaviour.h"

class b2Body;

namespace engine {

class MovingBody;
class PhysicsSystem;

// An axis-aligned box in world units.
struct Bounds {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 extents() const { return (max - min) * 0.5f; }
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    // A trigger meets every other collider. Two solid ones (both false) pass through each other
    // unreported: nothing here simulates solid contact.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);

    // Centre of the shape in the object's local space.
    glm::vec2 offset() const { return offset_; }
    void setOffset(glm::vec2 offset);

    // The enabled MovingBody on this object or the nearest parent that has one; null when still.
    MovingBody* attachedBody() const;

    // World-space bounds, computed from the transform as it is now (no step needed), hidden or
    // not. A shape with invalid settings has empty bounds at its centre.
    virtual Bounds bounds() const = 0;

    // In the physics world as the last sync left it: shown, enabled and with an area.
    bool takesPart() const { return inWorld_; }

protected:
    Collider() = default;

    // The shape's corners in the object's local space, counter-clockwise; false when the shape's
    // own settings are invalid (the collider then takes no part and badShapeMessage() is logged once).
    virtual bool localCorners(std::array<glm::vec2, 4>& out) const = 0;
    virtual std::string badShapeMessage() const = 0;
    // Subclasses call this when their shape settings change.
    void shapeChanged();

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;

    // The 2D part of the object's world matrix: the x and y axes' xy, then the origin (z too,
    // for the point query's order).
    struct Pose {
        float ax = 0, ay = 0, bx = 0, by = 0, x = 0, y = 0, z = 0;
    };

    bool isTrigger_ = true;
    glm::vec2 offset_{0.0f};

    // Owned by the PhysicsSystem while registered.
    PhysicsSystem* system_ = nullptr;
    size_t index_ = 0;  // place in the system's list
    b2Body* body_ = nullptr;
    Ref<MovingBody> attached_;  // as resolved at the last sync
    const Transform* parentSeen_ = nullptr;
    uint32_t bodyGeneration_ = 0;
    Pose pose_;
    bool dirty_ = true;      // shape, offset or trigger flag changed
    bool refilter_ = false;  // trigger flag changed: pairs are judged again
    bool queued_ = false;    // listed for the next sync as reshaped
    bool inWorld_ = false;
    bool complained_ = false;         // the bad-input error was logged
    uint64_t serial_ = nextSerial();  // creation order, for the point query's ties

    static uint64_t nextSerial();
};

// A box: `size` in the object's local units (width, height), centred on `offset`.
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec2 size, glm::vec2 offset = glm::vec2(0.0f));

    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 size);

    Bounds bounds() const override;

protected:
    bool localCorners(std::array<glm::vec2, 4>& out) const override;
    std::string badShapeMessage() const override;

private:
    glm::vec2 size_{1.0f, 1.0f};
};

}  // namespace engine
