#pragma once
// Logic attached to a scene object.
//
// Hooks, in the order the World calls them:
//   awake()      once, when the object is first shown (for a template copy or a scene: after the
//                whole copy is built and its fields set, before the copy call returns)
//   onEnable()   after awake, and each time it becomes enabled and shown again
//   start()      once, before the first update(), at the next frame's start step
//   update()     every frame while enabled and shown
//   onTriggerEnter(other)  when one of its object's colliders starts to touch another
//   onDisable()  when disabled, hidden, or destroyed while enabled
//   onDestroy()  at the end of the frame in which it (or its object) was destroyed
// An exception escaping a hook is written to the error log; the frame goes on.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
class World;
class Input;
class Random;
class PrefStore;
class Device;
struct Time;

class Behaviour : public Entity {
public:
    ~Behaviour() override = default;

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return alive() && enabled_ && object_->activeInHierarchy(); }

    // Destroys this behaviour alone at the end of the frame.
    void destroy();

    // Timed routines on this behaviour.
    void startRoutine(Routine r);
    void stopAllRoutines();

    // Repeating timers by name: first call after `first` seconds, then every `period` seconds
    // (period <= 0: once). Starting a name that runs already adds a second one, as callers expect
    // to cancel by name.
    void invokeRepeating(std::string name, float first, float period, std::function<void()> fn);
    void invoke(std::string name, float delay, std::function<void()> fn) {
        invokeRepeating(std::move(name), delay, 0.0f, std::move(fn));
    }
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

    // Shortcuts to the world's services.
    const Time& time() const;
    Input& input() const;
    Random& random() const;
    PrefStore& prefs() const;
    Device& device() const;

protected:
    friend class World;
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // This one does nothing, and the world stops calling it: an override never calls it.
    virtual void update();
    virtual void onDisable() {}
    virtual void onDestroy() {}

public:
    // Called by the physics step (public so the physics module can reach it).
    virtual void onTriggerEnter(Collider& /*other*/) {}

private:
    friend class Object;
    Object* object_ = nullptr;
    size_t worldIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not since
    bool started_ = false;
    bool startQueued_ = false;
};

}  // namespace engine
