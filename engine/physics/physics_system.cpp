#include "engine/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"

namespace engine {

namespace {
// Below these a shape has no area (a zero scale): it takes no part, and that is no error.
constexpr float kMinEdge = 1e-6f;
constexpr float kMinArea = 1e-12f;

Collider& colliderOf(b2Fixture* f) { return *reinterpret_cast<Collider*>(f->GetUserData().pointer); }

bool finite(float v) { return std::isfinite(v); }
}  // namespace

// Box2D's world with our callbacks. Every collider is one sensor fixture on a body of its own:
// static for a still collider, dynamic (no gravity, never sleeping, moved only by SetTransform)
// for one on a moving body; Box2D then pairs only sensors with a dynamic side.
struct PhysicsSystem::Box2D final : b2ContactListener, b2ContactFilter {
    explicit Box2D(PhysicsSystem& s) : system(s), world(b2Vec2(0.0f, 0.0f)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);
        world.SetAutoClearForces(false);  // no forces, ever
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider& a = colliderOf(fa);
        const Collider& b = colliderOf(fb);
        if (!a.isTrigger_ && !b.isTrigger_) return false;
        const MovingBody* body = a.attached_.get();
        return !body || body != b.attached_.get();
    }

    // Inside the step: only note the pair, hooks run after it.
    void BeginContact(b2Contact* contact) override {
        Collider* a = &colliderOf(contact->GetFixtureA());
        Collider* b = &colliderOf(contact->GetFixtureB());
        if (a->serial_ > b->serial_) std::swap(a, b);
        system.begun_.push_back({a, b, a->serial_, b->serial_});
    }

    PhysicsSystem& system;
    b2World world;
};

PhysicsSystem::PhysicsSystem() : b2_(std::make_unique<Box2D>(*this)) {
    // Room for a busy step's contacts, so steady frames do not grow the lists.
    begun_.reserve(64);
    delivering_.reserve(64);
    moved_.reserve(128);
}

PhysicsSystem::~PhysicsSystem() {
    for (Collider* c : colliders_) {
        c->system_ = nullptr;
        c->body_ = nullptr;
        c->inWorld_ = false;
    }
}

PhysicsSystem& PhysicsSystem::of(World& world) {
    if (auto* s = world.system<PhysicsSystem>()) return *s;
    return world.addSystem<PhysicsSystem>();
}

// ---- colliders --------------------------------------------------------------------------------

void PhysicsSystem::add(Collider& c) {
    if (c.system_) return;
    if (!world_) world_ = &c.world();
    c.transform().watchMoves();
    c.system_ = this;
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    makeBody(c);
    sync(c, true);
}

void PhysicsSystem::remove(Collider& c) {
    if (c.system_ != this) return;
    if (c.body_) b2_->world.DestroyBody(c.body_);
    Collider* last = colliders_.back();
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    c.system_ = nullptr;
    c.body_ = nullptr;
    c.inWorld_ = false;
    c.attached_.reset();
}

void PhysicsSystem::makeBody(Collider& c) {
    if (c.body_) b2_->world.DestroyBody(c.body_);
    c.attached_ = c.attachedBody();
    c.parentSeen_ = c.transform().parent();
    c.bodyGeneration_ = bodyGeneration_;

    b2BodyDef def;
    def.type = c.attached_ ? b2_dynamicBody : b2_staticBody;
    def.enabled = false;  // until the shape has been placed
    def.allowSleep = false;
    def.gravityScale = 0.0f;
    def.fixedRotation = true;
    c.body_ = b2_->world.CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);  // replaced by place()
    b2FixtureDef fd;
    fd.shape = &box;
    fd.isSensor = true;
    fd.density = 0.0f;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.body_->CreateFixture(&fd);
    c.inWorld_ = false;
}

void PhysicsSystem::syncTransforms() {
    if (syncedGeneration_ != bodyGeneration_) {
        // A moving body came or went: every collider checks which body it belongs to.
        syncedGeneration_ = bodyGeneration_;
        if (world_) world_->takeMovedTransforms(moved_);
        for (Transform* t : moved_) t->localToWorld();  // clean again: its next change is listed
        for (size_t i = 0; i < colliders_.size(); ++i) sync(*colliders_[i], false);
        reshaped_.clear();
        return;
    }
    if (world_) world_->takeMovedTransforms(moved_);
    for (Transform* t : moved_) {
        t->localToWorld();
        syncObject(t->object());
    }
    for (size_t i = 0; i < reshaped_.size(); ++i)
        if (Collider* c = reshaped_[i].get()) {
            c->queued_ = false;
            if (c->system_ == this) sync(*c, false);
        }
    reshaped_.clear();
}

void PhysicsSystem::syncObject(Object& o) {
    const auto& list = o.behaviours();
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* c = dynamic_cast<Collider*>(list[i].get()); c && c->system_ == this) sync(*c, false);
}

void PhysicsSystem::shapeChanged(Collider& c) {
    if (!c.queued_) {
        c.queued_ = true;
        reshaped_.emplace_back(&c);
    }
}

void PhysicsSystem::sync(Collider& c, bool force) {
    if (!c.alive()) {  // destroyed, its onDisable comes at the end of the frame
        if (c.inWorld_) c.body_->SetEnabled(false);
        c.inWorld_ = false;
        return;
    }
    const Transform& t = c.transform();
    if (c.bodyGeneration_ != bodyGeneration_ || t.parent() != c.parentSeen_) {
        c.bodyGeneration_ = bodyGeneration_;
        c.parentSeen_ = t.parent();
        if (c.attachedBody() != c.attached_.get()) {
            makeBody(c);
            force = true;
        }
    }
    const glm::mat4& m = t.localToWorld();
    Collider::Pose& p = c.pose_;
    // The cheap check that keeps still colliders cheap. (A NaN pose counts as changed every
    // frame; place() turns it down quickly.)
    if (!force && !c.dirty_ && p.x == m[3][0] && p.y == m[3][1] && p.z == m[3][2] && p.ax == m[0][0] &&
        p.ay == m[0][1] && p.bx == m[1][0] && p.by == m[1][1])
        return;
    p = {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1], m[3][2]};
    c.dirty_ = false;
    const bool ok = place(c);
    if (ok != c.body_->IsEnabled()) c.body_->SetEnabled(ok);
    c.inWorld_ = ok;
}

// Writes the collider's shape, in world orientation around its object's origin, and moves its
// body there. False when it has no valid shape or no area.
bool PhysicsSystem::place(Collider& c) {
    // Bad input is logged once, until the collider has been placed again.
    std::array<glm::vec2, 4> local;
    if (!c.localCorners(local)) {
        if (!std::exchange(c.complained_, true)) Log::error(c.badShapeMessage());
        return false;
    }
    const Collider::Pose& p = c.pose_;
    if (!(finite(p.ax) && finite(p.ay) && finite(p.bx) && finite(p.by) && finite(p.x) && finite(p.y) && finite(p.z))) {
        if (!std::exchange(c.complained_, true))
            Log::error(
                "The collider on \"" + c.object().name() +
                "\" has a position, rotation or scale that is not a finite number; it takes no part in physics.");
        return false;
    }
    b2Vec2 v[4];
    for (int i = 0; i < 4; ++i) v[i].Set(p.ax * local[i].x + p.bx * local[i].y, p.ay * local[i].x + p.by * local[i].y);
    if (p.ax * p.by - p.ay * p.bx < 0.0f) std::swap(v[1], v[3]);  // mirrored: keep counter-clockwise
    if (!(b2Cross(v[1] - v[0], v[3] - v[0]) > kMinArea)) return false;
    b2Vec2 n[4];
    for (int i = 0; i < 4; ++i) {
        const b2Vec2 e = v[(i + 1) % 4] - v[i];
        const float len = e.Length();
        if (!(len > kMinEdge) || !finite(len)) return false;
        n[i].Set(e.y / len, -e.x / len);
    }
    c.complained_ = false;

    auto* poly = static_cast<b2PolygonShape*>(c.body_->GetFixtureList()->GetShape());
    poly->m_count = 4;
    for (int i = 0; i < 4; ++i) {
        poly->m_vertices[i] = v[i];
        poly->m_normals[i] = n[i];
    }
    poly->m_centroid = 0.25f * (v[0] + v[1] + v[2] + v[3]);
    poly->m_radius = 0.0f;  // no skin: shapes meet when they really overlap
    if (c.refilter_) {
        c.body_->GetFixtureList()->Refilter();
        c.refilter_ = false;
    }
    // Also updates the broad phase for the new shape and asks for a pair search at the next step.
    c.body_->SetTransform(b2Vec2(p.x, p.y), 0.0f);
    return true;
}

// ---- frame ------------------------------------------------------------------------------------

void PhysicsSystem::preUpdate(World&) {
    syncTransforms();
    // Bodies move only by code, so there is nothing to integrate: a zero time step makes Box2D
    // find new pairs and update the contacts and skips the solver. (Every change that can start a
    // contact goes through SetTransform, SetEnabled or CreateFixture, which ask for the pair search.)
    b2_->world.Step(0.0f, 1, 1);
    delivering_.swap(begun_);
    std::sort(delivering_.begin(), delivering_.end(), [](const Contact& x, const Contact& y) {
        return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
    });
    for (const Contact& c : delivering_) {
        if (c.a && c.b) deliver(*c.a, *c.b);
        if (c.a && c.b) deliver(*c.b, *c.a);
    }
    delivering_.clear();
}

void PhysicsSystem::deliver(Collider& self, Collider& other) {
    auto live = [](const Collider& c) { return c.alive() && c.system_ && c.isActiveAndEnabled(); };
    if (!live(self) || !live(other)) return;
    // Copied: a hook may add behaviours to the object. (Hooks never deliver: one list does.)
    hearers_.clear();
    for (const auto& b : self.object().behaviours())
        if (b->alive()) hearers_.emplace_back(b.get());
    for (size_t i = 0; i < hearers_.size(); ++i) {
        Behaviour* b = hearers_[i].get();
        if (!b) continue;
        if (!live(self) || !live(other)) return;
        try {
            b->onTriggerEnter(other);
        } catch (const std::exception& e) {
            Log::error("Exception in onTriggerEnter of " + self.object().name() + ": " + e.what());
        } catch (...) {
            Log::error("Exception in onTriggerEnter of " + self.object().name() + ".");
        }
    }
}

// ---- queries ----------------------------------------------------------------------------------

void PhysicsSystem::overlapPointAll(glm::vec2 point, std::vector<Collider*>& out) const {
    out.clear();
    if (!finite(point.x) || !finite(point.y)) return;
    // The broad phase answers with boxes fattened by 0.1: each shape is tested against the point.
    struct Query final : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider*>* out;
        bool ReportFixture(b2Fixture* f) override {
            if (f->TestPoint(p)) out->push_back(&colliderOf(f));
            return true;
        }
    } q;
    q.p.Set(point.x, point.y);
    q.out = &out;
    b2AABB box;
    box.lowerBound = q.p;
    box.upperBound = q.p;
    b2_->world.QueryAABB(&q, box);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        if (a->pose_.z != b->pose_.z) return a->pose_.z < b->pose_.z;
        return a->serial_ > b->serial_;
    });
}

std::vector<Collider*> PhysicsSystem::overlapPointAll(glm::vec2 point) const {
    std::vector<Collider*> out;
    overlapPointAll(point, out);
    return out;
}

Collider* PhysicsSystem::overlapPoint(glm::vec2 point) const {
    std::vector<Collider*> out;
    overlapPointAll(point, out);
    return out.empty() ? nullptr : out.front();
}

}  // namespace engine
