/*
 * Swaps the queue out under the lock and runs the callbacks after releasing it, so a callback can
 * post without deadlocking and one that throws does not stop the rest.
 */
#include "engine/core/dispatch.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

void FrameDispatch::drain() {
    {
        std::lock_guard lock(mutex_);
        running_.swap(queue_);
    }
    for (auto& fn : running_) {
        try {
            if (fn) fn();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a dispatched callback: ") + e.what());
        } catch (...) {
            Log::error("Exception in a dispatched callback.");
        }
    }
    running_.clear();
}

}  // namespace engine
