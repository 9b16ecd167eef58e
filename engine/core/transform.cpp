/*
 * Keeps position, rotation and scale relative to the parent and builds a world matrix only when
 * one is asked for. A setter marks its transform and those below it dirty; localToWorld() then
 * rebuilds up the parent chain as far as needed. A dirty transform therefore has only dirty ones
 * below it, and markDirty() depends on this to stop early. World setters turn their argument into
 * local values by undoing the parents, then go through the same marking.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

glm::quat eulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // A turn about y alone (a spin): the same quaternion as below, from one sine and cosine.
    if (r.x == 0.0f && r.z == 0.0f) return glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Acts on a vector from right to left: z first, then x, then y. quatToEuler() depends on this
    // order.
    return qy * qx * qz;
}

glm::vec3 quatToEuler(const glm::quat& qIn) {
    // Inverse of qy * qx * qz: rotation matrix R = Ry Rx Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; R(1,2) = -sin(x)
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At x = +90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so
        // the whole turn goes to y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        e[i] = std::fmod(e[i], 360.0f);
        if (e[i] < 0) e[i] += 360.0f;
        // Rounding noise such as -0.0001 has just become 359.9999; it reads as 0 instead.
        if (e[i] >= 359.9995f) e[i] = 0.0f;
    }
    return e;
}

namespace {
glm::mat4 trs(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q);
    return glm::scale(m, s);
}
// Inverse of T R S where a zero scale component maps to zero instead of infinity.
glm::mat4 trsInverse(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    // Undoes the parts in reverse order: with position 3 and scale 2, the point 7 becomes 4 and
    // then 2. The conjugate is the inverse only because the quaternion has unit length.
    glm::vec3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = s[i] == 0.0f ? 0.0f : 1.0f / s[i];
    return glm::scale(glm::mat4(1.0f), inv) * glm::mat4_cast(glm::conjugate(q)) * glm::translate(glm::mat4(1.0f), -p);
}
}  // namespace

void Transform::markDirty() {
    if (dirty_) return;  // children are dirty already (and listed, when watched)
    dirty_ = true;
    if (watched_) noteMoved();
    for (Transform* c : children_) c->markDirty();
}

void Transform::noteMoved() {
    if (queued_) return;
    queued_ = true;
    owner_.world().moved_.push_back(this);
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    // Clearing the flag gets past the early return in markDirty(), so a watched transform is noted
    // even if its matrix was already out of date. The other setters do the same.
    dirty_ = false;
    markDirty();
}
const glm::vec3& Transform::localEulerAngles() const {
    if (eulerStale_) {
        localEuler_ = quatToEuler(localRotation_);
        eulerStale_ = false;
    }
    return localEuler_;
}

void Transform::setLocalEulerAngles(const glm::vec3& d) {
    // Kept as given: 450 reads back as 450, not as 90.
    localEuler_ = d;
    eulerStale_ = false;
    localRotation_ = eulerToQuat(d);
    dirty_ = false;
    markDirty();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}
glm::quat Transform::localRotation() const { return localRotation_; }

const glm::mat4& Transform::localToWorld() const {
    if (dirty_) {
        world_ = parentMatrix() * trs(localPosition_, localRotation_, localScale_);
        dirty_ = false;
    }
    return world_;
}

glm::mat4 Transform::localMatrix() const { return trs(localPosition_, localRotation_, localScale_); }

glm::mat4 Transform::parentMatrix() const { return parent_ ? parent_->localToWorld() : glm::mat4(1.0f); }

glm::mat4 Transform::parentInverse() const {
    glm::mat4 inv(1.0f);
    // The world matrix multiplies from the root down to the parent, so the inverse starts with the
    // nearest parent and ends with the root.
    for (const Transform* t = parent_; t; t = t->parent_)
        inv = inv * trsInverse(t->localPosition_, t->localRotation_, t->localScale_);
    return inv;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

void Transform::setPosition(const glm::vec3& p) {
    // Under an unrotated parent at x 10 with scale 2, a world x of 14 is stored as 2.
    setLocalPosition(parent_ ? glm::vec3(parentInverse() * glm::vec4(p, 1.0f)) : p);
}
void Transform::setPositionX(float x) {
    glm::vec3 p = position();
    p.x = x;
    setPosition(p);
}
void Transform::setPositionY(float y) {
    glm::vec3 p = position();
    p.y = y;
    setPosition(p);
}

glm::quat Transform::rotation() const {
    glm::quat q = localRotation();
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation() * q;
    return q;
}
void Transform::setRotation(const glm::quat& q) {
    glm::quat parentRot(1, 0, 0, 0);
    // Gathers the parents' turn: if they add up to 30 degrees about y, a wanted 90 leaves a local
    // 60.
    for (const Transform* t = parent_; t; t = t->parent_) parentRot = t->localRotation() * parentRot;
    // Kept as the quaternion: the Euler angles are worked out only if someone reads them.
    localRotation_ = glm::normalize(glm::conjugate(parentRot) * q);
    // Without this, localEulerAngles() would go on returning the angles of the former rotation.
    eulerStale_ = true;
    dirty_ = false;
    markDirty();
}
glm::vec3 Transform::eulerAngles() const { return parent_ ? quatToEuler(rotation()) : localEulerAngles(); }
void Transform::setEulerAngles(const glm::vec3& d) {
    if (!parent_) {
        setLocalEulerAngles(d);
        return;
    }
    setRotation(eulerToQuat(d));
}

glm::vec3 Transform::lossyScale() const {
    // A product per axis that leaves rotation out, so it is only approximate when a turned child
    // sits under an unevenly scaled parent.
    glm::vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    const glm::mat4 inv = parentInverse();
    const glm::mat4 self = trsInverse(localPosition_, localRotation_, localScale_);
    return glm::vec3(self * inv * glm::vec4(world, 1.0f));
}

size_t Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<size_t>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The index counts places after the removal: moving A in A, B, C to 1 gives B, A, C. Too large
    // an index means last.
    v.insert(v.begin() + static_cast<long>(std::min(index, v.size())), this);
    ++owner_.world().hierarchyVersion_;
}

bool Transform::isChildOf(const Transform* other) const {
    // Starts at this, so a transform counts as its own child; setParent() needs that to refuse a
    // transform as its own parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->object().alive() && c->object().name() == childName) return c;
    return nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    glm::vec3 wp{}, ws{};
    glm::quat wr{};
    // Read before the links change, since these values come from the old parents.
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::find(v.begin(), v.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ++owner_.world().hierarchyVersion_;
    dirty_ = false;
    markDirty();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        glm::vec3 ls;
        // World scale 6 under a parent scale of 2 gives 3. Under a parent scale of 0 no local
        // value could restore it, so the present one stays.
        for (int i = 0; i < 3; ++i) ls[i] = ps[i] == 0.0f ? localScale_[i] : ws[i] / ps[i];
        setLocalScale(ls);
    }
    // Comes last, when links and transform are settled, since the shown state depends on the new
    // parents.
    owner_.parentChanged();
}

}  // namespace engine
