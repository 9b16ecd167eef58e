#pragma once
// Small scenes for the physics tests: still and moving box colliders whose behaviours write
// every trigger contact they hear into one list, "self<other".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/physics/physics_system.h"

namespace physics_test {

using namespace engine;

class Listener : public Behaviour {
public:
    explicit Listener(std::vector<std::string>& heard) : heard_(heard) {}
    void onTriggerEnter(Collider& other) override { heard_.push_back(object().name() + "<" + other.object().name()); }

private:
    std::vector<std::string>& heard_;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    // A box collider (1 x 1 unless told) with a Listener, at a world position.
    Object& still(const std::string& name, glm::vec3 pos, Object* parent = nullptr, glm::vec2 size = {1, 1}) {
        BuildScope scope(w);
        Object& o = w.createObject(name, parent);
        o.transform().setPosition(pos);
        o.add<BoxCollider>(size);
        o.add<Listener>(heard);
        return o;
    }
    Object& mover(const std::string& name, glm::vec3 pos, Object* parent = nullptr, glm::vec2 size = {1, 1}) {
        Object& o = still(name, pos, parent, size);
        o.add<MovingBody>();
        return o;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(kDt);
    }
    // The contacts heard since the last call.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
    PhysicsSystem& physics() { return PhysicsSystem::of(w); }
    std::vector<std::string> namesAt(glm::vec2 p) {
        std::vector<std::string> out;
        for (Collider* c : physics().overlapPointAll(p)) out.push_back(c->object().name());
        return out;
    }

    World w;
    std::vector<std::string> heard;
};

using Names = std::vector<std::string>;

}  // namespace physics_test
