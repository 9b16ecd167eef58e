/*
 * Passes a behaviour's requests on to its world, which holds the routines, timers and services.
 * The calls reach the world through the owning object, so the behaviour must be attached to one
 * first.
 */
#include "engine/core/behaviour.h"

#include "engine/core/world.h"

namespace engine {

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A destroyed behaviour only has its flag changed; the world is not told.
    if (!alive()) return;
    if (on) {
        world().activate(*this);
    } else {
        world().setEnabledLive(*this, false);
    }
}

// Reached only by a behaviour that keeps the empty update(): the world skips it from now on.
void Behaviour::update() { world().updateState_[worldIndex_] |= World::kNoUpdate; }

void Behaviour::destroy() { world().destroy(*this); }

void Behaviour::startRoutine(Routine r) { world().startRoutine(*this, std::move(r)); }
void Behaviour::stopAllRoutines() { world().stopRoutines(*this); }

// A period of 0, as invoke passes, makes a single call.
void Behaviour::invokeRepeating(std::string name, float first, float period, std::function<void()> fn) {
    world().addTimer(*this, std::move(name), first, period, std::move(fn));
}
// The last argument separates the two overloads: false cancels by name, true cancels all of this
// behaviour's timers and comes with an empty name.
void Behaviour::cancelInvoke(std::string_view name) { world().cancelTimers(*this, name, false); }
void Behaviour::cancelInvoke() { world().cancelTimers(*this, {}, true); }
bool Behaviour::isInvoking(std::string_view name) const { return world().hasTimer(*this, name); }

const Time& Behaviour::time() const { return world().time(); }
Input& Behaviour::input() const { return world().input(); }
Random& Behaviour::random() const { return world().random(); }
PrefStore& Behaviour::prefs() const { return world().prefs(); }
Device& Behaviour::device() const { return world().device(); }

}  // namespace engine
