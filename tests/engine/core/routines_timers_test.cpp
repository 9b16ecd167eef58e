/*
 * Checks the time-driven work of behaviours: coroutines that wait for seconds or frames, and named
 * repeating timers. Both belong to the behaviour that started them and move on only when the world
 * steps. Tests use steps of 0.1 s and compare frame numbers, so each expected value follows from
 * adding up steps.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {
struct Waiter : Behaviour {
    std::vector<uint64_t> marks;  // frame numbers at each step
    // Starting the routine runs it up to the first co_await at once, so the first mark carries the
    // frame in which it was started.
    Routine waitOneSecond() {
        marks.push_back(time().frameCount);
        co_await WaitSeconds{1.0f};
        marks.push_back(time().frameCount);
        co_await WaitNextFrame{};
        marks.push_back(time().frameCount);
    }
};
struct Ticker : Behaviour {};
}  // namespace

TEST(Routines, OneSecondWaitLandsOnTheTenthFrameAtTenthSteps) {
    World w;
    Waiter& b = w.createObject("w").add<Waiter>();
    w.step(0.1f);  // frame 1
    b.startRoutine(b.waitOneSecond());
    ASSERT_EQ(b.marks, (std::vector<uint64_t>{1}));
    for (int i = 0; i < 9; ++i) w.step(0.1f);  // frames 2..10: t = 1.0 .. wait ends at t = 1.1
    EXPECT_EQ(b.marks.size(), 1u);
    w.step(0.1f);  // frame 11, t = 1.1 >= 0.1 + 1
    EXPECT_EQ(b.marks, (std::vector<uint64_t>{1, 11}));
    w.step(0.1f);
    EXPECT_EQ(b.marks, (std::vector<uint64_t>{1, 11, 12}));
    // A routine that has run to its end is dropped from the count.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Routines, StopWithTheirBehaviourOrHiddenObject) {
    World w;
    Waiter& a = w.createObject("a").add<Waiter>();
    Waiter& b = w.createObject("b").add<Waiter>();
    a.startRoutine(a.waitOneSecond());
    b.startRoutine(b.waitOneSecond());
    EXPECT_EQ(w.routineCount(), 2u);
    // Once the next step has freed this object, its behaviour must not be read, so the checks
    // below look at b alone.
    a.object().destroy();
    b.object().setActive(false);
    // Three seconds of steps, well past the one-second wait, so a routine still alive would have
    // left a second mark.
    for (int i = 0; i < 30; ++i) w.step(0.1f);
    EXPECT_EQ(b.marks.size(), 1u);
    EXPECT_EQ(w.routineCount(), 0u);
    b.object().setActive(true);
    for (int i = 0; i < 30; ++i) w.step(0.1f);
    EXPECT_EQ(b.marks.size(), 1u);  // a stopped routine does not come back
}

TEST(Timers, RepeatWithFirstDelayAndPeriodAndStopByName) {
    World w;
    Ticker& t = w.createObject("t").add<Ticker>();
    std::vector<uint64_t> fired;
    // The first call is due at 0.35 and each later one 0.2 after the one before. A call runs in
    // the first frame at or past its due time: 0.35 in frame 4, 0.55 in frame 6, 0.75 in frame 8.
    t.invokeRepeating("tick", 0.35f, 0.2f, [&] { fired.push_back(w.time().frameCount); });
    EXPECT_TRUE(t.isInvoking("tick"));
    EXPECT_FALSE(t.isInvoking("other"));
    for (int i = 0; i < 8; ++i) w.step(0.1f);  // t = 0.1 .. 0.8: due at 0.35, 0.55, 0.75
    EXPECT_EQ(fired, (std::vector<uint64_t>{4, 6, 8}));
    t.cancelInvoke("tick");
    EXPECT_FALSE(t.isInvoking("tick"));
    for (int i = 0; i < 8; ++i) w.step(0.1f);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(Timers, ShortPeriodFiresEveryDueCallInOneFrame) {
    World w;
    Ticker& t = w.createObject("t").add<Ticker>();
    int n = 0;
    t.invokeRepeating("fast", 0.0f, 0.015f, [&] { ++n; });
    // The eighth call would be due at 0.105, after this frame's time of 0.1.
    w.step(0.1f);  // due at 0, 0.015, ... 0.09: seven calls
    EXPECT_EQ(n, 7);
    // Destroying the object ends its timers without a cancelInvoke.
    t.object().destroy();
    w.step(0.1f);
    EXPECT_EQ(n, 7);
}
