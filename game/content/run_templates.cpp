#include "game/content/run_templates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/MikeBlinking.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/Pipe.h"
#include "game/run/Player.h"
#include "game/run/Rotate.h"
#include "game/run/Score.h"
#include "game/run/SpinWhileSeen.h"
#include "game/run/cloudmove.h"

namespace content::run {
namespace {

using engine::Object;
using engine::World;

constexpr int kRunnerKinds = 10;
constexpr float kSegmentBoxHeight = 1.2f;
constexpr float kCloudDepth = 5.0f;  // behind the course

// Leftward drift of each cloud, units per second against the sky (the scene keeps the clouds with
// the camera). Drawn at three quarters of their size: far away, and clear of the coins below and
// the heads-up display above.
constexpr float kCloudDrift[kCloudKinds] = {0.32f, 0.22f, 0.42f};
constexpr float kCloudScale = 0.75f;

constexpr Side T = Side::Top;
constexpr Side B = Side::Bottom;

// The course, in order. Spikes keep 1.5 units from both ends of a segment, so two segments that
// meet leave at least 3 units between their spikes; the first segment's last 3.5 units are free,
// because the second one starts 2 units before the first one ends. Spikes on opposite sides are
// at least 3 units apart (centre to centre), hidden ones included, so a runner flips between them
// at the course's top speed. A coin or pickup lies on the side the runner must be on there.
const std::vector<SegmentPlan> kSegments = {
    {"Warmup",
     10.0f,
     {{2.2f, T, 0}, {1.7f, T, 0, true}, {5.2f, B, 1}, {5.7f, B, 1, true}},
     {{1.6f, B}, {2.2f, B}, {2.8f, B}, {4.6f, T}, {5.2f, T}, {5.8f, T}},
     {}},
    {"Zigzag",
     10.0f,
     {{2.0f, T, 0}, {1.5f, T, 0, true}, {5.0f, B, 1}, {8.0f, T, 2}, {8.5f, T, 2, true}},
     {{1.5f, B}, {2.1f, B}, {4.5f, T}, {5.1f, T}, {8.0f, B}, {8.6f, B}},
     {{6.5f, T}}},
    {"Wall",
     9.0f,
     {{1.5f, T, 0}, {2.0f, T, 0}, {2.5f, T, 0}, {3.0f, T, 0, true}, {6.0f, B, 1}, {6.5f, B, 1, true}},
     {{1.5f, B}, {2.1f, B}, {2.7f, B}, {5.6f, T}, {6.2f, T}, {6.8f, T}},
     {{4.4f, B}}},
    {"Stairs",
     10.0f,
     {{1.5f, B, 0}, {2.0f, B, 0, true}, {5.0f, T, 1}, {5.5f, T, 1, true}, {8.5f, B, 2}},
     {{1.5f, T}, {2.1f, T}, {5.0f, B}, {5.6f, B}, {8.5f, T}},
     {}},
    {"Doubles",
     11.0f,
     {{2.0f, T, 0}, {1.5f, T, 0, true}, {5.0f, B, 1}, {5.5f, B, 1}, {8.5f, T, 2}, {9.0f, T, 2}, {9.5f, T, 2, true}},
     {{1.5f, B}, {2.1f, B}, {5.0f, T}, {5.6f, T}, {8.6f, B}, {9.2f, B}},
     {{3.5f, T}}},
    {"Breather",
     9.0f,
     {{2.5f, B, 0}, {3.0f, B, 0, true}, {6.0f, T, 1}, {6.5f, T, 1, true}},
     {{1.4f, T}, {2.0f, T}, {2.6f, T}, {3.2f, T}, {5.8f, B}, {6.4f, B}},
     {}},
    {"Mixed",
     12.0f,
     {{1.5f, T, 0}, {4.5f, B, 1}, {5.0f, B, 1}, {5.5f, B, 1, true}, {8.5f, T, 2}, {9.0f, T, 2, true}},
     {{1.5f, B}, {4.6f, T}, {5.2f, T}, {8.6f, B}, {9.2f, B}, {10.6f, T}, {11.2f, T}},
     {{7.0f, B}}},
};

float faceY(Side side) { return side == Side::Top ? kTrackTop : kTrackBottom; }
float pickupY(Side side) { return side == Side::Top ? kTrackTop + kPickupLift : kTrackBottom - kPickupLift; }

engine::SpriteRenderer& picture(Object& o, const std::string& sprite, int order) {
    auto& r = o.add<engine::SpriteRenderer>();
    r.setSprite(sprite);
    r.setSortingOrder(order);
    return r;
}

Object& buildSegment(World& w, const SegmentPlan& plan) {
    Object& root = w.createObject(std::string("Segment_") + plan.name);
    root.setTag("Obsticals");
    // The box is as wide as the segment and lies just after it: the catcher at the left edge of
    // the view meets it once the whole segment has left the view.
    root.add<engine::BoxCollider>(glm::vec2(plan.width, kSegmentBoxHeight), glm::vec2(plan.width * 1.5f, kTrackMiddle));
    Obstcialsmove& parts = root.add<Obstcialsmove>();

    int groups = 0;
    for (const SpikePlan& s : plan.spikes) groups = std::max(groups, s.group + 1);
    parts.platform.resize(static_cast<size_t>(groups));
    for (const SpikePlan& s : plan.spikes) {
        Object& spike = w.createObject("Spike", &root);
        spike.transform().setLocalPosition({s.x, faceY(s.side), 0.0f});
        // The underside's spikes point down: the holder mirrors the runner the same way.
        spike.transform().setLocalScale({1.0f, s.side == Side::Top ? 1.0f : -1.0f, 1.0f});
        picture(spike, "run/spike", kSpikeOrder);
        spike.add<engine::BoxCollider>(kSpikeBox, glm::vec2(0.0f, kSpikeBox.y * 0.5f));
        spike.add<Pipe>();
        if (s.hidden) spike.setActive(false);
        parts.platform[static_cast<size_t>(s.group)].spike.emplace_back(&spike);
    }

    // The pictures turn on children of their own, so the colliders stay still.
    auto& spin = root.add<SpinWhileSeen>();
    spin.width = plan.width;
    for (const PickupPlan& c : plan.coins) {
        Object& coin = w.createObject("Coin", &root);
        coin.setTag("Coins");
        coin.transform().setLocalPosition({c.x, pickupY(c.side), 0.0f});
        coin.add<engine::BoxCollider>(glm::vec2(kPickupSize));
        Object& face = w.createObject("Picture", &coin);
        face.transform().setLocalEulerAngles({0.0f, std::fmod(c.x * 57.0f, 180.0f), 0.0f});  // out of step
        picture(face, "run/coin", kPickupOrder);
        spin.spins.emplace_back(&face.add<Rotate>());
        parts.coins.emplace_back(&coin);
    }
    for (const PickupPlan& p : plan.xp) {
        Object& pickup = w.createObject("XpPickup", &root);
        pickup.setTag("Mike");
        pickup.transform().setLocalPosition({p.x, pickupY(p.side), 0.0f});
        pickup.add<engine::BoxCollider>(glm::vec2(kPickupSize));
        // It shows the game over like every catcher, through the scene's score board.
        pickup.add<Collectoranddestroyer>().myScore = Score::instance;
        Object& face = w.createObject("Picture", &pickup);
        picture(face, "run/mike_pickup", kPickupOrder);
        spin.xpSpins.emplace_back(&face.add<MikeBlinking>());
    }
    return root;
}

Object& buildRunner(World& w, int runner, const std::shared_ptr<const engine::AnimatorController>& controller) {
    Object& root = w.createObject("Marshmallo_" + std::to_string(runner));
    root.setTag("Player");
    root.add<engine::BoxCollider>(kRunnerBox, glm::vec2(0.0f, kRunnerBox.y * 0.5f + 0.02f));
    root.add<engine::MovingBody>();
    root.add<Player>();
    // The run controller drives the animator of the first child.
    Object& body = w.createObject("Body", &root);
    picture(body, "run/runner_" + std::to_string(runner) + "_idle_0", kRunnerOrder);
    auto& animator = body.add<engine::Animator>();
    animator.setController(controller);
    animator.setSkin(std::to_string(runner));
    return root;
}

Object& buildCloud(World& w, int cloud) {
    Object& o = w.createObject("Cloud_" + std::to_string(cloud));
    o.transform().setPosition({0.0f, 0.0f, kCloudDepth});
    picture(o, "run/cloud_" + std::to_string(cloud), kCloudOrder);
    o.transform().setLocalScale({kCloudScale, kCloudScale, 1.0f});
    o.add<cloudmove>().moveSpeed_X = kCloudDrift[cloud];
    return o;
}

std::vector<std::string> frames(const char* kind, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("run/runner_{skin}_" + std::string(kind) + "_" + std::to_string(i));
    return out;
}

void setPivots(World& w) {
    engine::SpriteLibrary& lib = engine::RenderSystem::of(w).sprites();
    if (lib.empty()) return;
    for (int r = 0; r < kRunnerKinds; ++r)
        for (const char* f : {"idle_0", "idle_1", "walk_0", "walk_1", "walk_2", "walk_3", "dead"})
            lib.setPivot("run/runner_" + std::to_string(r) + "_" + f, {0.5f, 0.0f});
    lib.setPivot("run/spike", {0.5f, 0.0f});
    lib.setPivot("run/track_segment", {0.0f, 1.0f});
}

}  // namespace

const std::vector<SegmentPlan>& segmentPlans() { return kSegments; }

std::string segmentTemplatePath(int segment) { return "Prefabes/Segments/Segment_" + std::to_string(segment); }

std::string runnerTemplatePath(int runner) {
    return "Prefabes/Marshmellow/CharacterGameplay/Marshmallo_" + std::to_string(runner);
}

std::string cloudTemplatePath(int cloud) { return "Prefabes/Scenery/Cloud_" + std::to_string(cloud); }

std::shared_ptr<const engine::AnimatorController> runnerController() {
    static const std::shared_ptr<const engine::AnimatorController> shared = [] {
        // Idle at 2 frames a second while waiting, walk at 11 while running, dead held for the
        // death's wait (the run controller asks for idle again then; the dead state wins each frame).
        auto c = std::make_shared<engine::AnimatorController>("Runner");
        c->addClip(engine::AnimationClip::spriteSequence("Idle", frames("idle", 2), 2.0f, true));
        c->addClip(engine::AnimationClip::spriteSequence("Walk", frames("walk", 4), 11.0f, true));
        c->addClip(engine::AnimationClip::spriteSequence("Dead", {"run/runner_{skin}_dead"}, 1.0f, false));
        c->addState("PlayerIdle", "Idle").addState("PlayerWalk", "Walk").addState("PlayerDead", "Dead");
        c->addBool("IsWalk").addBool("IsDead");
        c->addTransition({"", "PlayerDead", {{"IsDead", true}}});
        c->addTransition({"PlayerIdle", "PlayerWalk", {{"IsWalk", true}}});
        c->addTransition({"PlayerWalk", "PlayerIdle", {{"IsWalk", false}}});
        return c;
    }();
    return shared;
}

void installRunTemplates(World& world) {
    setPivots(world);
    for (size_t k = 0; k < kSegments.size(); ++k)
        world.registerTemplate(segmentTemplatePath(int(k)),
                               [&plan = kSegments[k]](World& w) -> Object& { return buildSegment(w, plan); });
    const auto controller = runnerController();
    for (int r = 0; r < kRunnerKinds; ++r)
        world.registerTemplate(runnerTemplatePath(r),
                               [r, controller](World& w) -> Object& { return buildRunner(w, r, controller); });
    for (int c = 0; c < kCloudKinds; ++c)
        world.registerTemplate(cloudTemplatePath(c), [c](World& w) -> Object& { return buildCloud(w, c); });
}

}  // namespace content::run
