/*
 * Checks the small services around the world: random numbers, date and time, events, calls posted
 * from other threads, and input. Several of them collect work and deliver it at a fixed point:
 * posted calls run in the world's step, and input changes show after beginFrame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/event.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

TEST(Random, SameSeedSameSequenceAndRanges) {
    Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded for whole numbers, so the results are 0, 1 and 2; for floats
        // it may be reached.
        int x = a.range(0, 3);
        EXPECT_EQ(x, b.range(0, 3));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 3);
        sawLow |= x == 0;
        sawHigh |= x == 2;
        float f = a.range(0.5f, 1.5f);
        // The value is not needed, but b has to make the same draws as a to stay at the same place
        // in the sequence.
        b.range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(DateTime, IsoRoundTripAndRejects) {
    auto t = DateTime::parseIso("2026-02-28T23:59:30");
    ASSERT_TRUE(t);
    // 31 seconds after 23:59:30 is one second past midnight, and 2026 has no 29 February, so the
    // date moves to 1 March.
    EXPECT_EQ(DateTime::fromEpochSeconds(t->toEpochSeconds() + 31).toIso(), "2026-03-01T00:00:01");
    // Refused are a day the month does not have, month 13, a one-digit month, a space in place of
    // the T, hour 24, letters, and empty text.
    for (const char* bad : {"2026-02-30T00:00:00", "2026-13-01T00:00:00", "2026-1-01T00:00:00", "2026-01-01 00:00:00",
                            "2026-01-01T24:00:00", "abcd-01-01T00:00:00", ""})
        EXPECT_FALSE(DateTime::parseIso(bad)) << bad;
    ManualClock c(*t);
    c.advance(24 * 3600.0);
    EXPECT_EQ(c.now().toIso(), "2026-03-01T23:59:30");
}

TEST(Event, HandlersRemovedDuringRaiseAreSkippedAddedOnesWait) {
    Event<int> e;
    std::vector<std::string> calls;
    // Captured by reference, because the id is known only after the first handler has been added.
    Event<int>::Id second = 0;
    e.add([&](int) {
        calls.push_back("first");
        e.remove(second);
        e.add([&](int) { calls.push_back("late"); });
    });
    second = e.add([&](int) { calls.push_back("second"); });
    e.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    e.remove(12345);  // unknown id: harmless
    // Left are the first handler and the late one; the late one was added during the raise but not
    // called by it.
    EXPECT_EQ(e.size(), 2u);
}

TEST(Dispatch, CallbacksFromOtherThreadsRunOnTheFrameThread) {
    World w;
    const auto frameThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { w.dispatch().post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    // A default thread id stands for no thread, so this shows that posting did not run the call on
    // the worker.
    EXPECT_EQ(ranOn, std::thread::id());
    w.step(0.1f);
    EXPECT_EQ(ranOn, frameThread);
}

TEST(Input, PressStatesAndTouchPhases) {
    Input in;
    in.pointerPress({10, 20});
    in.pointerRelease({10, 20});  // a tap inside one batch: down this frame, up the next
    in.beginFrame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerUp());
    in.beginFrame();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    in.beginFrame();
    EXPECT_FALSE(in.pointerUp());

    in.touchBegin(3, {1, 1});
    in.beginFrame();
    // The 3 is the caller's id for the finger, while touch(0) is a place in the list of current
    // touches.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.touchMove(3, {4, 5});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // The move from (1, 1) to (4, 5) gives (3, 4).
    EXPECT_EQ(in.touch(0).deltaPosition, glm::vec2(3, 4));
    in.touchEnd(3, {4, 5});
    in.beginFrame();
    // An ended touch stays in the list for one frame, so that its end can be seen, and is gone in
    // the next.
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);

    // A virtual press counts as a normal pointer press, with a flag that tells the two apart.
    in.virtualPress();
    in.beginFrame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerVirtual());
}
