// Transform tweens: scale and rotation reaching their end values, eases, the full turn against the
// short way, loops, kill and is-tweening, callbacks that change the tweens, destroyed targets, and a
// steady tween that does not allocate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/transform_tweens.h"

namespace {

// Allocations counted while `counting` is on.
bool counting = false;
size_t allocations = 0;

}  // namespace

// Not inlined, so that the compiler does not pair the caller's new with free() and warn.
[[gnu::noinline]] void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

#define EXPECT_VEC3_NEAR(a, b)                \
    do {                                      \
        const glm::vec3 va = (a), vb = (b);   \
        EXPECT_NEAR(va.x, vb.x, 1e-3f) << #a; \
        EXPECT_NEAR(va.y, vb.y, 1e-3f) << #a; \
        EXPECT_NEAR(va.z, vb.z, 1e-3f) << #a; \
    } while (0)

class TweenTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.1f;

    Transform& make(const std::string& name, glm::vec3 scale = glm::vec3(1.0f)) {
        Object& o = w.createObject(name);
        o.transform().setLocalScale(scale);
        return o.transform();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(kDt);
    }
    // Callbacks write what happened into `heard`.
    std::function<void()> note(std::string what) {
        return [this, what] { heard.push_back(what); };
    }

    World w;
    TransformTweens& tweens = TransformTweens::of(w);
    std::vector<std::string> heard;
};

// ---- eases --------------------------------------------------------------------------------------

TEST(Ease, KnownPointsEndsAndNames) {
    struct Point {
        Ease ease;
        float t, value;
    };
    for (const Point& p : {Point{Ease::Linear, 0.25f, 0.25f}, Point{Ease::OutQuad, 0.5f, 0.75f},
                           Point{Ease::InQuad, 0.5f, 0.25f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
                           Point{Ease::InBounce, 0.5f, 0.234375f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
                           Point{Ease::InOutBounce, 0.25f, 0.1171875f}, Point{Ease::InOutBounce, 0.5f, 0.5f},
                           Point{Ease::InOutBounce, 0.75f, 0.8828125f}, Point{Ease::InOutCubic, 0.75f, 0.9375f}})
        EXPECT_NEAR(evaluate(p.ease, p.t), p.value, 1e-5f) << easeName(p.ease) << " at " << p.t;

    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(evaluate(e, 0.0f), 0.0f, 1e-6f) << easeName(e);
        EXPECT_EQ(evaluate(e, 1.0f), 1.0f) << easeName(e);
        EXPECT_NEAR(evaluate(e, 0.999f), 1.0f, 0.05f) << easeName(e);  // continuous into the end
        EXPECT_EQ(easeFromName(easeName(e)), e);
    }
    EXPECT_EQ(easeFromName("InOutBounce"), Ease::InOutBounce);
    EXPECT_EQ(easeFromName("inoutbounce"), std::nullopt);
    EXPECT_EQ(evaluate(Ease::OutBack, -1.0f), 0.0f);  // clamped
}

// ---- scale --------------------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    Ease ease;
    bool defaultEase;
};

class ScaleEases : public TweenTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleEases, ReachesTheTargetExactlyAtTheEndThenCompletesAndIsKilled) {
    const ScaleCase& c = GetParam();
    Transform& t = make("popup", {0.5f, 0.5f, 0.5f});
    const glm::vec3 target{1.0f, 2.0f, 3.0f};
    auto h = c.defaultEase ? tweens.scaleTo(t, target, 0.4f) : tweens.scaleTo(t, target, 0.4f, c.ease);
    h.onComplete(note("complete")).onKill(note("kill"));
    EXPECT_TRUE(tweens.isTweening(t));

    step();  // 0.1 s of 0.4 s
    EXPECT_VEC3_NEAR(t.localScale(), glm::vec3(0.5f) + (target - glm::vec3(0.5f)) * evaluate(c.ease, 0.25f));
    step(2);
    EXPECT_TRUE(tweens.isTweening(t));
    EXPECT_TRUE(heard.empty());
    step();
    EXPECT_EQ(t.localScale(), target);
    EXPECT_FALSE(tweens.isTweening(t));
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(heard, (std::vector<std::string>{"complete", "kill"}));
    step(3);
    EXPECT_EQ(heard.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Tween, ScaleEases,
                         ::testing::Values(ScaleCase{"Linear", Ease::Linear, false},
                                           ScaleCase{"InBounce", Ease::InBounce, false},
                                           ScaleCase{"InOutBounce", Ease::InOutBounce, false},
                                           ScaleCase{"DefaultIsOutQuad", Ease::OutQuad, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ZeroDurationJumpsToTheEndAtTheFirstStep) {
    Transform& t = make("entry", glm::vec3(2.0f));
    tweens.scaleTo(t, glm::vec3(1.0f), 0.0f).onComplete(note("complete"));
    tweens.scaleTo(make("other"), glm::vec3(3.0f), -1.0f);
    EXPECT_EQ(t.localScale(), glm::vec3(2.0f));  // nothing happens before the step
    step();
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(heard, std::vector<std::string>{"complete"});
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, StartValueIsTakenAtTheFirstStep) {
    Transform& t = make("entry", glm::vec3(1.0f));
    tweens.scaleTo(t, glm::vec3(3.0f), 1.0f, Ease::Linear);
    t.setLocalScale(glm::vec3(2.0f));  // later in the same frame, before the tweens run
    step(5);
    EXPECT_VEC3_NEAR(t.localScale(), glm::vec3(2.5f));
}

// ---- rotation -----------------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    glm::vec3 start, target;
    RotateMode mode;
    float halfwayY, endY;
};

class Turns : public TweenTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, FullTurnGoesTheWholeWayFastTakesTheShortWay) {
    const TurnCase& c = GetParam();
    Transform& t = make("mike");
    t.setEulerAngles(c.start);
    tweens.rotateTo(t, c.target, 2.0f, Ease::Linear, c.mode);
    step(10);  // 1 s of 2 s
    EXPECT_NEAR(t.eulerAngles().y, c.halfwayY, 1e-3f);
    step(10);
    EXPECT_NEAR(t.eulerAngles().y, c.endY, 1e-3f);
    EXPECT_FALSE(tweens.isTweening(t));
}

INSTANTIATE_TEST_SUITE_P(
    Tween, Turns,
    ::testing::Values(TurnCase{"FullTurn", {0, 0, 0}, {0, 360, 0}, RotateMode::FastBeyond360, 180, 360},
                      TurnCase{"FastSkipsAFullTurn", {0, 0, 0}, {0, 360, 0}, RotateMode::Fast, 0, 0},
                      TurnCase{"FastAcrossZero", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, 360, 370},
                      TurnCase{"BeyondBackwards", {0, 350, 0}, {0, 10, 0}, RotateMode::FastBeyond360, 180, 10},
                      TurnCase{"TwoTurns", {0, 0, 0}, {0, 720, 0}, RotateMode::FastBeyond360, 360, 720}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, RotationOfAChildIsItsWorldRotation) {
    Transform& parent = make("holder");
    parent.setEulerAngles({0, 90, 0});
    Transform& child = make("child");
    child.setParent(&parent, false);
    tweens.rotateTo(child, {0, 0, 30}, 1.0f, Ease::Linear);
    step(10);
    EXPECT_VEC3_NEAR(child.eulerAngles(), glm::vec3(0, 0, 30));
}

// ---- loops --------------------------------------------------------------------------------------

TEST_F(TweenTest, EndlessRestartLoopSpinsFromTheStartAgainAndOnlyAKillEndsIt) {
    LogCapture cap;
    Transform& t = make("mike");
    auto spin = tweens.rotateTo(t, {0, 360, 0}, 3.0f, Ease::Linear, RotateMode::FastBeyond360)
                    .setLoops(-1, LoopType::Restart)
                    .onComplete([] { Log::info("completed"); })
                    .onKill([] { Log::info("Tween killed or completed"); });
    step(45);  // 4.5 s: half way through the second turn
    EXPECT_NEAR(t.eulerAngles().y, 180.0f, 1e-2f);
    step(300);  // 34.5 s: many turns later, still spinning
    EXPECT_NEAR(t.eulerAngles().y, 180.0f, 0.1f);
    EXPECT_TRUE(tweens.isTweening(t));
    EXPECT_TRUE(cap.lines().empty());

    EXPECT_EQ(tweens.kill(t), 1);
    EXPECT_FALSE(spin.isActive());
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.has("Tween killed or completed"));
}

// Off the screen a tween keeps its time and leaves the transform alone; back on, it is exactly
// where a twin that ran on screen all along is, and a finite one still ends when its time is up.
TEST_F(TweenTest, OffTheScreenATweenKeepsItsTimeAndLeavesTheTransformAlone) {
    Transform& seen = make("seen");
    Transform& hidden = make("hidden");
    tweens.rotateTo(seen, {0, 360, 0}, 3.0f, Ease::Linear, RotateMode::FastBeyond360).setLoops(-1);
    TweenHandle spin = tweens.rotateTo(hidden, {0, 360, 0}, 3.0f, Ease::Linear, RotateMode::FastBeyond360).setLoops(-1);
    spin.setOffScreen(true);
    step(47);  // off from its first step: 4.7 s, into a second turn
    EXPECT_EQ(hidden.eulerAngles(), glm::vec3(0.0f));
    spin.setOffScreen(false);
    step();
    EXPECT_EQ(hidden.localRotation(), seen.localRotation());

    Transform& grow = make("grow");
    auto once = tweens.scaleTo(grow, glm::vec3(2.0f), 0.5f).onComplete(note("complete"));
    once.setOffScreen(true);
    step(3);
    EXPECT_EQ(grow.localScale(), glm::vec3(1.0f));
    step(3);
    EXPECT_FALSE(once.isActive());
    EXPECT_EQ(grow.localScale(), glm::vec3(2.0f)) << "its end is set off screen too";
    EXPECT_EQ(heard, std::vector<std::string>{"complete"});
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at0_25, at0_65;  // scale x after 0.25 s and 0.65 s of 0.2 s loops
    float end;             // once every loop is over
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, FiniteLoopsCompleteOnceAtTheirEnd) {
    const LoopCase& c = GetParam();
    Transform& t = make("lamp", glm::vec3(0.0f));
    tweens.scaleTo(t, glm::vec3(1.0f), 0.2f, Ease::Linear).setLoops(c.loops, c.type).onComplete(note("complete"));
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) w.step(0.05f);
    };
    run(5);
    EXPECT_NEAR(t.localScale().x, c.at0_25, 1e-4f);
    run(8);
    EXPECT_NEAR(t.localScale().x, c.at0_65, 1e-4f);
    EXPECT_TRUE(heard.empty());
    run(11);  // 1.2 s
    EXPECT_EQ(t.localScale().x, c.end);
    EXPECT_EQ(heard, std::vector<std::string>{"complete"});
}

INSTANTIATE_TEST_SUITE_P(Tween, Loops,
                         ::testing::Values(LoopCase{"Restart", 4, LoopType::Restart, 0.25f, 0.25f, 1.0f},
                                           LoopCase{"Yoyo", 4, LoopType::Yoyo, 0.75f, 0.75f, 0.0f},
                                           LoopCase{"YoyoOdd", 5, LoopType::Yoyo, 0.75f, 0.75f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- kill, is-tweening ---------------------------------------------------------------------------

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweens) {
    Transform& a = make("a", glm::vec3(1.0f));
    Transform& b = make("b", glm::vec3(1.0f));
    tweens.scaleTo(a, glm::vec3(2.0f), 1.0f, Ease::Linear)
        .onComplete(note("a scale complete"))
        .onKill(note("a scale kill"));
    tweens.rotateTo(a, {0, 0, 90}, 1.0f, Ease::Linear).onKill(note("a turn kill"));
    tweens.scaleTo(b, glm::vec3(2.0f), 1.0f, Ease::Linear).onKill(note("b kill"));
    step(5);

    EXPECT_EQ(tweens.kill(a), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a scale kill", "a turn kill"}));
    EXPECT_FALSE(tweens.isTweening(a));
    EXPECT_TRUE(tweens.isTweening(b));
    const glm::vec3 left = a.localScale();
    EXPECT_VEC3_NEAR(left, glm::vec3(1.5f));  // stays where the kill found it
    step(10);
    EXPECT_EQ(a.localScale(), left);
    EXPECT_EQ(b.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(tweens.kill(a), 0);
}

TEST_F(TweenTest, KillWithCompleteSetsTheEndValueAndCallsBoth) {
    Transform& t = make("entry", glm::vec3(1.0f));
    auto h = tweens.scaleTo(t, glm::vec3(4.0f), 1.0f).onComplete(note("complete")).onKill(note("kill"));
    tweens.rotateTo(t, {0, 0, 45}, 1.0f);  // not started yet: takes its start now and jumps
    EXPECT_EQ(tweens.kill(t, true), 2);
    EXPECT_EQ(t.localScale(), glm::vec3(4.0f));
    EXPECT_NEAR(t.eulerAngles().z, 45.0f, 1e-3f);
    EXPECT_EQ(heard, (std::vector<std::string>{"complete", "kill"}));

    // A handle of an ended tween does nothing.
    h.kill();
    h.setEase(Ease::Linear).setLoops(-1).onKill(note("late"));
    EXPECT_FALSE(h);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(TweenTest, TweenOnADestroyedObjectIsDroppedSilently) {
    LogCapture cap;
    Transform& t = make("popup");
    auto h = tweens.scaleTo(t, glm::vec3(2.0f), 1.0f).setLoops(-1).onComplete(note("complete")).onKill(note("kill"));
    step(2);
    t.object().destroy();
    EXPECT_FALSE(tweens.isTweening(t));
    step(2);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(cap.lines().empty());
}

// ---- callbacks ----------------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksMayStartAndKillTweensTheNewestWinsOnOneTarget) {
    Transform& t = make("entry", glm::vec3(1.0f));
    Transform& other = make("other", glm::vec3(1.0f));
    tweens.scaleTo(other, glm::vec3(9.0f), 10.0f).onKill(note("other kill"));
    // The completion chains a second tween from where the first ended; it takes its first step
    // in the next frame.
    tweens.scaleTo(t, glm::vec3(2.0f), 0.1f, Ease::Linear).onComplete([&] {
        tweens.kill(other);
        tweens.scaleTo(t, glm::vec3(3.0f), 0.2f, Ease::Linear).onComplete(note("chain complete"));
    });
    step();
    EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(heard, std::vector<std::string>{"other kill"});
    step();
    EXPECT_VEC3_NEAR(t.localScale(), glm::vec3(2.5f));
    step();
    EXPECT_EQ(t.localScale(), glm::vec3(3.0f));
    EXPECT_EQ(heard.back(), "chain complete");

    // Two tweens on one scale: the one made later is applied last, even in a reused slot.
    auto first = tweens.scaleTo(t, glm::vec3(10.0f), 1.0f, Ease::Linear);
    tweens.scaleTo(t, glm::vec3(0.0f), 1.0f, Ease::Linear);  // older, in the next slot
    first.kill();
    tweens.scaleTo(t, glm::vec3(5.0f), 0.5f, Ease::Linear);  // newest, in the lower slot just freed
    ASSERT_EQ(tweens.poolSize(), 2u);
    step();
    // The older one moves 3 to 2.7; the newest then takes its start there: 2.7 + (5 - 2.7) * 0.2.
    EXPECT_VEC3_NEAR(t.localScale(), glm::vec3(3.16f));
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    LogCapture cap;
    Transform& a = make("a");
    Transform& b = make("b");
    tweens.scaleTo(a, glm::vec3(2.0f), 0.1f)
        .onComplete([] { throw std::runtime_error("boom"); })
        .onKill(note("a kill"));
    tweens.scaleTo(b, glm::vec3(2.0f), 0.1f).onComplete(note("b complete"));
    step();
    EXPECT_TRUE(cap.hasError("A tween callback failed: boom"));
    EXPECT_EQ(heard, (std::vector<std::string>{"a kill", "b complete"}));
    EXPECT_EQ(b.localScale(), glm::vec3(2.0f));
}

// ---- pool ---------------------------------------------------------------------------------------

TEST_F(TweenTest, SteadyTweensReuseTheirSlotsAndDoNotAllocate) {
    Transform& mike = make("mike");
    Transform& entry = make("entry");
    // Callbacks too big for std::function's inline buffer: copying one on a step would allocate.
    tweens.rotateTo(mike, {0, 360, 0}, 3.0f, Ease::Linear, RotateMode::FastBeyond360)
        .setLoops(-1)
        .onComplete(note("spin complete"))
        .onKill(note("spin kill"));
    tweens.scaleTo(entry, glm::vec3(1.1f), 0.2f, Ease::InBounce)
        .setLoops(-1, LoopType::Yoyo)
        .onKill(note("pulse kill"));
    step(3);  // the world's own lists reach their size

    counting = true;
    allocations = 0;
    step(100);
    counting = false;
    EXPECT_EQ(allocations, 0u);

    // Short tweens made and ended over and over keep to the slots they had.
    for (int i = 0; i < 50; ++i) {
        tweens.scaleTo(entry, glm::vec3(1.0f), 0.1f).onKill(note("k"));
        step();
    }
    EXPECT_EQ(tweens.poolSize(), 3u);
    EXPECT_EQ(tweens.activeCount(), 2u);
}

}  // namespace
