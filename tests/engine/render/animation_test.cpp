/*
 * Steps a World by fixed amounts and checks what an Animator did meanwhile: the state it reached,
 * the sprite, scale and colour it wrote, and the events it fired. The fixture puts the Animator
 * and a SpriteRenderer on one object and gives it the runner's controller, so a clip's output can
 * be read back from the renderer and its transform. Tests set bools or call play() between steps,
 * and sprites and transitions are checked after the next step.
 */
#include "engine/render/animation.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"

using namespace engine;

namespace {

// The runner's controller: idle until IsWalk, walk until IsDead (from any state), dead holds.
std::shared_ptr<AnimatorController> runnerController() {
    auto c = std::make_shared<AnimatorController>("Runner");
    c->addClip(
        AnimationClip::spriteSequence("Idle", {"run/runner_{skin}_idle_0", "run/runner_{skin}_idle_1"}, 2, true));
    AnimationClip walk = AnimationClip::spriteSequence("Walk",
                                                       {"run/runner_{skin}_walk_0", "run/runner_{skin}_walk_1",
                                                        "run/runner_{skin}_walk_2", "run/runner_{skin}_walk_3"},
                                                       4, true);
    walk.addEventAtFrame(2, "Step");  // frame 2 at 4 fps: 0.5 s into each loop
    c->addClip(walk);
    AnimationClip dead = AnimationClip::spriteSequence("Dead", {"run/runner_{skin}_dead"}, 1, false);
    AnimationTrack shrink;
    // The keys span 0 to 1 s, the whole length of a single frame at 1 fps. The track sets no path,
    // so it acts on the Animator's own object.
    shrink.scales = {{0.0f, {1, 1, 1}}, {1.0f, {0.5f, 0.25f, 1}}};
    shrink.colors = {{0.0f, Color::white()}, {1.0f, Color::clear()}};
    dead.tracks.push_back(shrink);
    c->addClip(dead);
    c->addState("PlayerIdle", "Idle").addState("PlayerWalk", "Walk").addState("PlayerDead", "Dead");
    c->addBool("IsWalk").addBool("IsDead");
    // Nothing leads back from PlayerWalk, so clearing IsWalk alone does not end the walk;
    // play("PlayerIdle") does.
    c->addTransition({"PlayerIdle", "PlayerWalk", {{"IsWalk", true}}});
    c->addTransition({"", "PlayerDead", {{"IsDead", true}}});
    return c;
}

struct AnimFixture : ::testing::Test {
    World w;
    SpriteRenderer* sr = nullptr;
    Animator* anim = nullptr;
    int steps = 0;

    AnimFixture() {
        AnimatorSystem::of(w);
        Object& o = w.createObject("Body");
        sr = &o.add<SpriteRenderer>();
        anim = &o.add<Animator>();
        anim->setController(runnerController());
        // Fills in {skin} in the clips' sprite names: run/runner_{skin}_idle_0 is shown as
        // run/runner_3_idle_0.
        anim->setSkin("3");
        anim->onEvent("Step", [this] { ++steps; });
    }
    void run(float seconds, float dt = 0.05f) {
        // The 1e-4 margin absorbs rounding in the summed t: run(0.5f) is meant to be ten steps of
        // 0.05 s, and a sum landing just under 0.5 would otherwise add an eleventh.
        for (float t = 0; t < seconds - 1e-4f; t += dt) w.step(dt);
    }
};

}  // namespace

TEST_F(AnimFixture, PlaysTheDefaultStateWithTheSkinsSprites) {
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), "PlayerIdle");
    EXPECT_EQ(sr->sprite(), "run/runner_3_idle_0");
    run(0.5f);  // 0.6 s: the second frame
    EXPECT_EQ(sr->sprite(), "run/runner_3_idle_1");
    run(0.5f);  // 1.1 s: looped back
    EXPECT_EQ(sr->sprite(), "run/runner_3_idle_0");
}

TEST_F(AnimFixture, BoolSwitchesStateAndEventsFireOnTheirFrameEachLoop) {
    w.step(0.1f);
    anim->setBool("IsWalk", true);
    EXPECT_TRUE(anim->getBool("IsWalk"));
    // The transition is taken before time advances, so these 0.1 s already count for the walk.
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), "PlayerWalk");
    EXPECT_EQ(sr->sprite(), "run/runner_3_walk_0");
    EXPECT_EQ(steps, 0);
    run(0.35f);  // 0.45 s into the walk: frame 2 not reached
    EXPECT_EQ(steps, 0);
    w.step(0.1f);  // 0.55 s: frame 2 passed
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(sr->sprite(), "run/runner_3_walk_2");
    run(1.0f);  // one more loop: 1.55 s
    EXPECT_EQ(steps, 2);
    // One big step over several loops fires the event once per loop (2.5, 3.5 and 4.5 s).
    w.time().maxDeltaTime = 10;
    // 1.55 + 3 = 4.55 s, just past the event at 4.5 s; three more calls take steps from 2 to 5.
    w.step(3.0f);
    EXPECT_EQ(steps, 5);
}

TEST_F(AnimFixture, AnyStateTransitionAndNonLoopClipHoldsItsEnd) {
    w.step(0.1f);
    anim->setBool("IsDead", true);
    w.step(0.1f);
    EXPECT_EQ(anim->currentState(), "PlayerDead");
    EXPECT_EQ(sr->sprite(), "run/runner_3_dead");
    run(0.4f);  // 0.5 s into a 1 s clip
    // Halfway between the keys: x going from 1 to 0.5 gives 0.75, alpha going from 1 to 0 gives
    // 0.5.
    EXPECT_NEAR(sr->transform().localScale().x, 0.75f, 1e-4);
    EXPECT_NEAR(sr->color().a, 0.5f, 1e-4);
    // IsDead stays true, so the any-state transition keeps matching; entering the state again
    // would restart the clip and bring the scale back towards 1.
    run(2.0f);
    EXPECT_EQ(anim->currentState(), "PlayerDead");  // no transition to itself
    EXPECT_NEAR(sr->transform().localScale().y, 0.25f, 1e-5);
    EXPECT_NEAR(sr->color().a, 0.0f, 1e-5);
}

TEST_F(AnimFixture, PlayKeepsARunningStateAndSpeedAndEnabledGateTime) {
    w.step(0.1f);
    run(0.4f);
    const float t = anim->time();
    anim->play("PlayerIdle");  // every frame of the wait, as the run controller does
    EXPECT_FLOAT_EQ(anim->time(), t);
    // An explicit start time restarts even the running state, where the call without one leaves
    // its time alone.
    anim->play("PlayerIdle", 0.0f);
    EXPECT_FLOAT_EQ(anim->time(), 0.0f);
    anim->setSpeed(0);
    run(1.0f);
    EXPECT_FLOAT_EQ(anim->time(), 0.0f);
    anim->setSpeed(2);
    w.step(0.1f);
    EXPECT_NEAR(anim->time(), 0.2f, 1e-5);
    anim->setEnabled(false);
    run(1.0f);
    EXPECT_NEAR(anim->time(), 0.2f, 1e-5);
    sr->setSprite("code/sprite");
    w.step(0.1f);
    EXPECT_EQ(sr->sprite(), "code/sprite");  // a disabled animator writes nothing
}

TEST_F(AnimFixture, BadNamesLogOnceAndChangeNothing) {
    LogCapture cap;
    w.step(0.1f);
    for (int i = 0; i < 3; ++i) {
        anim->play("PlayerFly");
        anim->setBool("IsFlying", true);
        w.step(0.1f);
    }
    EXPECT_EQ(anim->currentState(), "PlayerIdle");
    EXPECT_FALSE(anim->getBool("IsFlying"));
    size_t errors = 0;
    for (const auto& l : cap.lines()) errors += l.level == LogLevel::Error;
    // Three rounds with two bad names give one error per name, not one per call.
    EXPECT_EQ(errors, 2u);

    // An event nobody listens to, a clip that is missing, a track path that finds nothing.
    auto c = std::make_shared<AnimatorController>("Odd");
    AnimationClip ping;
    ping.name = "Ping";
    ping.length = 0.5f;
    ping.events.push_back({0.0f, "Nobody"});
    AnimationTrack t;
    t.path = "Missing/Child";
    t.positions = {{0.0f, {1, 2, 3}}};
    ping.tracks.push_back(t);
    c->addClip(ping).addState("Ping", "Ping").addState("Ghost", "NoClip");
    anim->setController(c);
    cap.lines();
    Log::clearCaptured();
    run(1.0f);
    anim->play("Ghost");
    run(1.0f);
    EXPECT_EQ(anim->currentState(), "Ghost");
    errors = 0;
    for (const auto& l : cap.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 3u);
}

TEST_F(AnimFixture, EventCallbackMayChangeStateOrDestroyTheObject) {
    anim->setBool("IsWalk", true);
    w.step(0.1f);
    anim->removeEvent(9999);  // unknown: harmless
    // A second handler for the same event joins the fixture's counter rather than replacing it:
    // steps still reaches 1.
    anim->onEvent("Step", [this] {
        // Both calls are needed: with IsWalk still true, a later step would take the transition
        // from PlayerIdle back to PlayerWalk.
        anim->setBool("IsWalk", false);
        anim->play("PlayerIdle");
    });
    run(0.6f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(anim->currentState(), "PlayerIdle");
    anim->onEvent("Step", [this] { anim->object().destroy(); });
    anim->setBool("IsWalk", true);
    run(1.0f);  // the walk's event destroys the object mid-step; nothing else happens to it
    EXPECT_EQ(w.find("Body"), nullptr);
}
