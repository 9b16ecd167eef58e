#include "game/services/courier.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace services {

ThreadCourier::ThreadCourier() : worker_([this] { run(); }) {}

ThreadCourier::~ThreadCourier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ThreadCourier::send(double delaySeconds, std::function<void()> work) {
    if (!work) return;
    // Negative, NaN and absurd delays are clamped: a bad setting must not park an answer forever.
    const double d = std::isfinite(delaySeconds) ? std::clamp(delaySeconds, 0.0, 3600.0) : 0.0;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d));
    {
        std::lock_guard lock(mutex_);
        queue_.push({due, nextOrder_++, std::move(work)});
    }
    wake_.notify_all();
}

void ThreadCourier::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = queue_.top().due;
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        std::function<void()> work = std::move(const_cast<Item&>(queue_.top()).work);
        queue_.pop();
        lock.unlock();
        try {
            work();
        } catch (const std::exception& e) {
            engine::Log::error(std::string("A service answer failed on its worker thread: ") + e.what());
        } catch (...) {
            engine::Log::error("A service answer failed on its worker thread.");
        }
        work = nullptr;  // its captures are released here, off the lock
        lock.lock();
    }
    // Whatever was not due is dropped here, on the worker, like everything else it captured.
    while (!queue_.empty()) queue_.pop();
}

}  // namespace services
