#pragma once
// A UI event (a button's click, a toggle's value change) with two groups of listeners:
//   persistent listeners, set by scene and template builders: part of the scene, untouched by
//     removeAllListeners();
//   code listeners, added by behaviours at run time: removeAllListeners() drops them all at once.
// invoke() calls the persistent listeners, then the code listeners, each group in the order added.
// A listener that throws is logged and the others still run. Removing an id that is not there (or
// twice) is harmless; listeners may add or remove listeners while the event runs.
#include <exception>
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/log.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Id = uint64_t;
    using Handler = std::function<void(Args...)>;

    Id addListener(Handler fn) { return code_.add(guard(std::move(fn))); }
    void removeListener(Id id) { code_.remove(id); }
    void removeAllListeners() { code_.clear(); }
    size_t listenerCount() const { return code_.size(); }

    Id addPersistentListener(Handler fn) { return persistent_.add(guard(std::move(fn))); }
    void removePersistentListener(Id id) { persistent_.remove(id); }
    size_t persistentCount() const { return persistent_.size(); }

    void invoke(Args... args) {
        persistent_.invoke(args...);
        code_.invoke(args...);
    }

private:
    static Handler guard(Handler fn) {
        return [fn = std::move(fn)](Args... args) {
            try {
                if (fn) fn(args...);
            } catch (const std::exception& e) {
                Log::error(std::string("A UI listener failed: ") + e.what());
            } catch (...) {
                Log::error("A UI listener failed.");
            }
        };
    }
    Event<Args...> persistent_;
    Event<Args...> code_;
};

}  // namespace engine
