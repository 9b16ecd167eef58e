#pragma once
// The scene system and the frame loop: owns every scene object, calls the behaviours' hooks,
// runs timed routines and timers, loads scenes by build index and copies object templates.
//
// One frame, in order (World::frame):
//   1. time advances (capped), the wall clock follows
//   2. input folds the events pushed since the last frame
//   3. a scene load asked for before the very first frame takes effect
//   4. callbacks posted from other threads run (FrameDispatch)
//   5. systems' preUpdate, in their order: physics step and trigger contacts, UI pointer events
//   6. start() of behaviours enabled since the last start step
//   7. update() of every enabled behaviour on a shown object, in creation order
//   8. routines whose wait (seconds or next frame) is over resume
//   9. repeating timers that are due fire
//  10. systems' postUpdate: transform tweens, animators
//  11. (the back end draws here, between frame() and endFrame())
//  12. endFrame(): WaitEndOfFrame routines resume, systems' endFrame run in their order, destroyed
//      objects' onDisable/onDestroy run and they are freed, then a scene load asked for during the
//      frame takes effect.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/dispatch.h"
#include "engine/core/event.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class PrefStore;
class Device;

namespace detail {
inline size_t nextSystemSlot() {
    static size_t next = 0;
    return next++;
}
template <class T>
size_t systemSlot() {
    static const size_t slot = nextSystemSlot();
    return slot;
}
}  // namespace detail

// A part of the engine with a place in the frame (physics, UI events, tweens, animators ...).
class System {
public:
    virtual ~System() = default;
    virtual void preUpdate(World&) {}
    virtual void postUpdate(World&) {}
    virtual void endFrame(World&) {}
    // The application went to the background (true) or came back (false); it is about to end.
    virtual void applicationPaused(World&, bool /*paused*/) {}
    virtual void applicationQuitting(World&) {}
};

struct Scene {
    int buildIndex = -1;
    std::string name;
};
enum class LoadSceneMode { Single };

// An object template by resource path: a function that builds a fresh hierarchy and returns its
// root. An empty Template reads as false.
class Template {
public:
    using Builder = std::function<Object&(World&)>;
    Template() = default;
    Template(std::string path, std::shared_ptr<const Builder> b) : path_(std::move(path)), builder_(std::move(b)) {}
    explicit operator bool() const { return builder_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    friend class World;
    std::string path_;
    std::shared_ptr<const Builder> builder_;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Services. The World does not own the preference store or the device; the program does.
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    FrameDispatch& dispatch() { return dispatch_; }
    WallClock& clock() { return *clock_; }
    void setClock(std::unique_ptr<WallClock> c) { clock_ = std::move(c); }
    PrefStore& prefs() const;
    void setPrefs(PrefStore* p) { prefs_ = p; }
    bool hasPrefs() const { return prefs_ != nullptr; }
    Device& device() const;
    void setDevice(Device* d) { device_ = d; }

    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        const size_t slot = detail::systemSlot<T>();
        if (systemSlots_.size() <= slot) systemSlots_.resize(slot + 1, nullptr);
        systemSlots_[slot] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    // Called every frame by components (X::of(world)): an index, no hashing.
    template <class T>
    T* system() const {
        const size_t slot = detail::systemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }

    // Objects.
    Object& createObject(std::string name, Object* parent = nullptr);
    void destroy(Object& o);
    void destroy(Behaviour& b);
    Object* find(std::string_view name) const;  // first shown object with that name
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findFirst(bool includeHidden = false) const {
        for (const auto& o : objects_)
            if (o && o->alive() && (includeHidden || o->activeInHierarchy()))
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll(bool includeHidden = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (o && o->alive() && (includeHidden || o->activeInHierarchy()))
                for (const auto& b : o->behaviours())
                    if (auto* t = dynamic_cast<T*>(b.get()); t && t->alive()) out.push_back(t);
        return out;
    }
    template <class F>
    void forEachObject(F&& f) const {
        for (const auto& o : objects_)
            if (o && o->alive()) f(*o);
    }
    size_t objectCount() const;
    // Changes whenever a parent or an order of children changes anywhere (an object made under a
    // parent, moved to another, reordered or freed): who mirrors the hierarchy checks it first.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    // The watched transforms (Transform::watchMoves) whose world matrix changed since they were
    // last taken, each once, in the order they changed (out is replaced). Freed ones are left out.
    void takeMovedTransforms(std::vector<Transform*>& out);

    // Templates.
    void registerTemplate(std::string path, Template::Builder builder);
    Template findTemplate(std::string_view path) const;  // empty + error log when missing
    bool hasTemplate(std::string_view path) const;
    // Builds a copy under `parent` (world root when null). The copy keeps the template's local
    // pose; the second form places it at a world position and rotation.
    Object* instantiate(const Template& t, Object* parent = nullptr);
    Object* instantiate(const Template& t, Object* parent, glm::vec3 position, glm::vec3 eulerDegrees);
    Object* instantiate(std::string_view path, Object* parent = nullptr);

    // Scenes.
    void addScene(int buildIndex, std::string name, std::function<void(World&)> builder);
    bool hasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    // Takes effect at the end of the current frame (or at the start of the first one).
    bool loadScene(int buildIndex);
    const Scene& activeScene() const { return active_; }
    Event<const Scene&, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }

    // Building: hooks of objects created inside a scope run when the outermost scope ends.
    void beginBuild() { ++buildDepth_; }
    void endBuild();

    // The application's state, told by the program and passed to every system.
    void applicationPaused(bool paused);
    // Raised after the systems heard it: true as the application loses the focus or goes to the
    // background, false as it comes back.
    Event<bool>& applicationPause() { return applicationPause_; }
    void applicationQuitting();

    // Frame loop.
    void frame(float dt);
    void endFrame();
    void step(float dt) {
        frame(dt);
        endFrame();
    }

    // Routines and timers (normally through Behaviour).
    void startRoutine(Behaviour& owner, Routine r);
    void stopRoutines(const Behaviour& owner);
    void addTimer(Behaviour& owner, std::string name, float first, float period, std::function<void()> fn);
    void cancelTimers(const Behaviour& owner, std::string_view name, bool all);
    bool hasTimer(const Behaviour& owner, std::string_view name) const;
    size_t routineCount() const;

    // The engine's own hook calls, with failures logged.
    enum class Hook { Awake, OnEnable, Start, Update, OnDisable, OnDestroy };
    void call(Behaviour& b, Hook h);

private:
    friend class Object;
    friend class Behaviour;
    friend class Transform;
    struct RoutineEntry {
        Routine::Handle handle;
        Ref<Behaviour> owner;
    };
    struct TimerEntry {
        Ref<Behaviour> owner;
        std::string name;
        double next;
        float period;
        std::function<void()> fn;
        bool cancelled = false;
    };

    void registerBehaviour(Behaviour& b);
    void activate(Behaviour& b);  // awake (once) and onEnable when it should be live
    void setEnabledLive(Behaviour& b, bool live);
    void refreshActive(Object& o);
    void markDestroyed(Object& o);
    void processDestroyed();
    void doSceneLoad();
    void runStarts();
    void resumeRoutines(WaitKind kind);
    void resumeRoutine(RoutineEntry& e);
    void runTimers();
    void compact();
    void destroyObjectNow(Object& o);
    Object* build(const Template& t, Object* parent, const glm::vec3* position, const glm::vec3* euler);
    void forget(Behaviour& b);  // about to be freed

    Time time_;
    Input input_;
    Random random_;
    FrameDispatch dispatch_;
    std::unique_ptr<WallClock> clock_;
    PrefStore* prefs_ = nullptr;
    Device* device_ = nullptr;

    std::vector<std::unique_ptr<Object>> objects_;  // creation order; null holes until compacted
    std::vector<Behaviour*> behaviours_;            // creation order; null holes until compacted
    // Beside behaviours_: whether each is started and enabled (kLive), and whether it was seen to
    // keep the empty update() (kNoUpdate), so the update step reads one byte for each that it skips.
    static constexpr uint8_t kLive = 1, kNoUpdate = 2;
    std::vector<uint8_t> updateState_;
    void refreshLive(Behaviour& b);
    std::vector<Behaviour*> startQueue_;
    std::vector<Object*> destroyQueue_;
    std::vector<Behaviour*> destroyBehaviourQueue_;
    std::vector<Object*> built_;
    std::vector<Transform*> activeStack_;  // refreshActive's children
    std::vector<Transform*> moved_;        // watched transforms that changed; null: freed since
    uint64_t hierarchyVersion_ = 0;
    std::vector<RoutineEntry> routines_;
    std::vector<TimerEntry> timers_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<System*> systemSlots_;  // by detail::systemSlot<T>()
    std::map<int, std::pair<std::string, std::function<void(World&)>>> scenes_;
    std::unordered_map<std::string, std::shared_ptr<const Template::Builder>> templates_;
    Event<const Scene&, LoadSceneMode> sceneLoaded_;
    Event<bool> applicationPause_;
    Scene active_;
    int pendingScene_ = -1;
    int buildDepth_ = 0;
    bool holes_ = false;
    bool runningStarts_ = false;
    uint64_t nextSerial_ = 1;
};

// Defers creation and enable hooks of everything made in this scope until it ends, so fields can be
// set first (scene builders and template builders run inside one).
class BuildScope {
public:
    explicit BuildScope(World& w) : w_(&w) { w.beginBuild(); }
    ~BuildScope() { end(); }
    void end() {
        if (w_) std::exchange(w_, nullptr)->endBuild();
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    World* w_;
};

}  // namespace engine
