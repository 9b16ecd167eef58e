#pragma once
// Where a client's answers come from: work handed to a courier runs after a delay on the courier's
// thread, and posts its answer to the frame thread through the world's FrameDispatch itself.
//
//   ThreadCourier: one worker thread; work runs there in the order it falls due, as the real
//     clients answer from their own threads after a network round trip.
//   ImmediateCourier: runs the work at once on the caller's thread and ignores the delay. Headless
//     runs use it: every answer then arrives at the next frame's dispatch step, the same frame in
//     every run.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace services {

class Courier {
public:
    virtual ~Courier() = default;
    virtual void send(double delaySeconds, std::function<void()> work) = 0;
};

class ImmediateCourier : public Courier {
public:
    void send(double /*delaySeconds*/, std::function<void()> work) override {
        if (work) work();
    }
};

class ThreadCourier : public Courier {
public:
    ThreadCourier();
    // Work not yet due is dropped; work running now is finished first.
    ~ThreadCourier() override;
    ThreadCourier(const ThreadCourier&) = delete;
    ThreadCourier& operator=(const ThreadCourier&) = delete;

    void send(double delaySeconds, std::function<void()> work) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        Clock::time_point due;
        uint64_t order;
        std::function<void()> work;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Item, std::vector<Item>, Later> queue_;
    uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::thread worker_;  // last: starts once everything above exists
};

}  // namespace services
