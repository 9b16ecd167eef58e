#pragma once
// Callbacks that other threads hand to the frame thread. Any thread may post; the frame loop runs
// everything posted so far once per frame, right after input is read and before physics.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class FrameDispatch {
public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    // Frame thread only. Callbacks posted while draining wait for the next frame.
    void drain();
    size_t pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

}  // namespace engine
