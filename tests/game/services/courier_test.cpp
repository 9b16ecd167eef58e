/*
 * Checks that a ThreadCourier runs delayed work off the calling thread, in order of due time, and
 * drops pending work when destroyed. Answers return through the world's dispatch queue, which runs
 * during step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "game/services/courier.h"

using namespace std::chrono_literals;

namespace {

// Waits (bounded) until pred holds.
template <class Pred>
bool waitFor(Pred pred) {
    // Gives up after about 5 seconds (500 waits of 10 ms).
    for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(10ms);
    return pred();
}

TEST(ThreadCourier, WorkRunsOnItsThreadAndTheAnswerOnTheFrameThread) {
    engine::World world;
    services::ThreadCourier courier;
    std::atomic<bool> posted{false};
    std::thread::id workThread, answerThread;
    courier.send(0.01, [&] {
        workThread = std::this_thread::get_id();
        world.dispatch().post([&] { answerThread = std::this_thread::get_id(); });
        // Set last, so once the test sees it, workThread is written and the answer is already
        // queued.
        posted = true;
    });
    ASSERT_TRUE(waitFor([&] { return posted.load(); }));
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(answerThread, std::thread::id());  // not before the frame's dispatch step
    world.step(0.016f);
    EXPECT_EQ(answerThread, std::this_thread::get_id());
}

TEST(ThreadCourier, RunsInDueOrderAndDropsWhatIsNotDueWhenStopped) {
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> ran{0};
    auto note = [&](int n) {
        // Captures n by value because note's parameter is gone by the time the work runs.
        return [&, n] {
            std::lock_guard lock(m);
            order.push_back(n);
            // Raised after the push, so a count of 3 means three entries are in.
            ++ran;
        };
    };
    auto courier = std::make_unique<services::ThreadCourier>();
    courier->send(0.08, note(3));
    courier->send(0.04, note(2));
    courier->send(0.0, note(1));
    courier->send(600.0, note(9));
    ASSERT_TRUE(waitFor([&] { return ran.load() == 3; }));
    const auto before = std::chrono::steady_clock::now();
    courier.reset();  // must not wait for the far one
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
