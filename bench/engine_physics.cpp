// Cost of the trigger physics on the frame thread, in a course-like scene: 25 segments of 10
// still colliders (a root box and 9 spikes and coins) and 50 moving bodies running through them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/physics/physics_system.h"

namespace {

using namespace engine;

constexpr int kSegments = 25;
constexpr int kPerSegment = 9;
constexpr int kMovers = 50;
constexpr float kSegmentWidth = 6.0f;
constexpr float kCourse = kSegments * kSegmentWidth;

struct Counter : Behaviour {
    explicit Counter(long& n) : n_(n) {}
    void onTriggerEnter(Collider&) override { ++n_; }
    long& n_;
};

struct Course {
    World world;
    std::vector<Object*> movers;
    long contacts = 0;

    Course() {
        world.time().deltaTime = 1.0f / 60.0f;
        BuildScope scope(world);
        for (int s = 0; s < kSegments; ++s) {
            Object& seg = world.createObject("segment");
            seg.transform().setPosition({s * kSegmentWidth, 0, 0});
            seg.add<BoxCollider>(glm::vec2(kSegmentWidth, 0.5f));
            for (int i = 0; i < kPerSegment; ++i) {
                Object& piece = world.createObject(i % 3 == 0 ? "coin" : "spike", &seg);
                const float side = i % 2 ? 1.0f : -1.0f;
                piece.transform().setLocalPosition({-2.4f + i * 0.6f, side * 0.6f, 0});
                piece.add<BoxCollider>(glm::vec2(0.4f, 0.4f));
            }
        }
        for (int m = 0; m < kMovers; ++m) {
            Object& o = world.createObject("runner");
            o.transform().setPosition({m * (kCourse / kMovers), m % 2 ? 0.7f : -0.7f, 0});
            o.add<BoxCollider>(glm::vec2(0.8f, 0.8f));
            o.add<MovingBody>();
            o.add<Counter>(contacts);
            movers.push_back(&o);
        }
        scope.end();
        PhysicsSystem::of(world).preUpdate(world);
    }

    void moveAll(float dx) {
        for (Object* o : movers) {
            glm::vec3 p = o->transform().position();
            p.x += dx;
            if (p.x > kCourse) p.x -= kCourse;
            o->transform().setPosition(p);
        }
    }
};

// 50 bodies moved by code (and their transforms synced), then the step and its contacts.
void BM_StepFiftyMoving(benchmark::State& state) {
    Course c;
    PhysicsSystem& physics = PhysicsSystem::of(c.world);
    for (auto _ : state) {
        c.moveAll(0.1f);
        physics.preUpdate(c.world);
    }
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(c.contacts) / state.iterations());
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_StepFiftyMoving);

// Nothing moved: the cost of the change check over 300 colliders plus an idle step.
void BM_StepNothingMoved(benchmark::State& state) {
    Course c;
    PhysicsSystem& physics = PhysicsSystem::of(c.world);
    for (auto _ : state) physics.preUpdate(c.world);
}
BENCHMARK(BM_StepNothingMoved);

// A point query among the 300 colliders at points spread over the course.
void BM_PointQuery(benchmark::State& state) {
    Course c;
    PhysicsSystem& physics = PhysicsSystem::of(c.world);
    std::vector<glm::vec2> points;
    for (int i = 0; i < 1024; ++i) points.push_back({(i * 37 % 1500) * 0.1f, ((i * 13) % 30) * 0.1f - 1.5f});
    std::vector<Collider*> hits;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        physics.overlapPointAll(points[i++ & 1023], hits);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_PointQuery);

}  // namespace

BENCHMARK_MAIN();
