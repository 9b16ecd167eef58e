#pragma once
// Position, rotation and scale of a scene object, local to its parent.
//
// Rotation is given as Euler angles in degrees (or as a quaternion; its angles are then worked out
// only when read) and applied Z, then X, then Y (so a turn about y squashes a flat sprite and a
// turn about z spins it). Scale may be zero or negative (a holder scaled (1, -1, 0) mirrors its
// children). World values are computed from the parent chain and cached until something above
// changes.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return owner_; }

    // Local pose.
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p);
    const glm::vec3& localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s);
    glm::quat localRotation() const;

    // World pose.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    void setPositionX(float x);  // these keep the other two coordinates
    void setPositionY(float y);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;  // world rotation as Euler degrees
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;  // world scale (product of scales down the chain)
    const glm::mat4& localToWorld() const;
    glm::mat4 localMatrix() const;  // local space -> the parent's
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    // Reparents; keepWorld keeps the world pose, otherwise the local values stay.
    void setParent(Transform* parent, bool keepWorld = true);
    bool isChildOf(const Transform* other) const;
    Transform* find(std::string_view childName) const;  // direct child by name

    // From now on a change of this transform's world matrix (its own or a parent's move, a new
    // parent) or the destruction of its object or of a behaviour on it lists it once in its
    // world's moved transforms, until they are taken (World::takeMovedTransforms). For systems
    // that mirror a few transforms (physics): they look at what moved, not at all they mirror.
    void watchMoves() { watched_ = true; }

private:
    friend class Object;
    friend class World;
    void markDirty();
    void noteMoved();
    glm::mat4 parentMatrix() const;
    glm::mat4 parentInverse() const;

    Object& owner_;
    glm::vec3 localPosition_{0.0f};
    mutable glm::vec3 localEuler_{0.0f};
    glm::vec3 localScale_{1.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // from localEuler_, kept with it
    mutable bool eulerStale_ = false;                  // a rotation was set: localEuler_ is worked out when read
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable glm::mat4 world_{1.0f};
    mutable bool dirty_ = true;
    // Watched: while it is listed in the world's moved transforms, queued_. A watched transform
    // is clean (its matrix read) or listed, so a change always lists it.
    bool watched_ = false;
    bool queued_ = false;
};

glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);  // degrees in [0, 360)

}  // namespace engine
