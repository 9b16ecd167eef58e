/*
 * Creates, activates, updates and frees scene objects and their behaviours, and drives the
 * routines, timers and scene loads of each frame. Hooks may create, hide or destroy things at
 * nearly every step, so the loops walk by index, test alive() again after a hook and leave null
 * holes instead of shrinking a list in use. Destruction has two stages: destroy() marks dead and
 * queues, then processDestroyed() runs the last hooks and frees the memory. Activation similarly
 * goes through flags on the behaviour, a start queue and one state byte that the update loop
 * reads. A frame needs frame() followed by endFrame(), since freeing, late scene loads and closing
 * the holes happen in the latter.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine {

namespace {
// Example: a timer set at time 0 for 0.3f is due at 0.3000000119, but three frames of 0.1f add up
// to 0.3000000045. Without the slack it would fire one frame late.
constexpr double kTimeEpsilon = 1e-6;  // float frame times summed in double
const char* hookName(World::Hook h) {
    switch (h) {
        case World::Hook::Awake:
            return "awake";
        case World::Hook::OnEnable:
            return "onEnable";
        case World::Hook::Start:
            return "start";
        case World::Hook::Update:
            return "update";
        case World::Hook::OnDisable:
            return "onDisable";
        case World::Hook::OnDestroy:
            return "onDestroy";
    }
    return "hook";
}
}  // namespace

// Suspending just records the wait in the promise; resumeRoutines() later compares it with the
// world's time. A routine that has no world counts from 0.
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.until = (p.world ? p.world->time().time : 0.0) + static_cast<double>(seconds);
}

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    // The frame in which the wait began. A routine that waits during frame 5 is due once
    // frameCount is 6, so it cannot resume twice in one frame.
    p.frame = p.world ? p.world->time().frameCount : 0;
}

World::World() : clock_(std::make_unique<SystemClock>()) {
    // Room for what a frame lists (a moved segment of a course and its parts), so steady frames
    // do not grow them.
    moved_.reserve(128);
    activeStack_.reserve(128);
}

// Routines go first, then everything is marked dead before the first object is freed, so a
// destructor that looks at another object or behaviour finds it already dead.
World::~World() {
    // Tear down without running hooks: the program is ending.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    timers_.clear();
    for (auto& o : objects_)
        if (o) {
            for (auto& b : o->behaviours_) b->markDead();
            o->markDead();
        }
    objects_.clear();
}

// Throws when no store was set, so callers that can do without one ask hasPrefs() first. Inside a
// hook the exception ends up in the log through call().
PrefStore& World::prefs() const {
    if (!prefs_) throw std::logic_error("no preference store is set");
    return *prefs_;
}

Device& World::device() const {
    if (!device_) throw std::logic_error("no device services are set");
    return *device_;
}

// Runs one hook and turns an exception into a log line, so a failing behaviour does not stop the
// frame for the others. Callers set their flags (awoken_, enableCalled_, started_) before calling,
// so a hook that throws is not run again for that step. The object must still exist here, as its
// name goes into the message.
void World::call(Behaviour& b, Hook h) {
    try {
        switch (h) {
            case Hook::Awake:
                b.awake();
                break;
            case Hook::OnEnable:
                b.onEnable();
                break;
            case Hook::Start:
                b.start();
                break;
            case Hook::Update:
                b.update();
                break;
            case Hook::OnDisable:
                b.onDisable();
                break;
            case Hook::OnDestroy:
                b.onDestroy();
                break;
        }
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in ") + hookName(h) + " of " + b.object().name() + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Exception in ") + hookName(h) + " of " + b.object().name() + ".");
    }
}

// ---- objects ---------------------------------------------------------------------------------

Object& World::createObject(std::string name, Object* parent) {
    auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& o = *owned;
    o.serial_ = nextSerial_++;
    o.worldIndex_ = objects_.size();
    // Inside a build scope the object is listed in built_ and its hooks wait for endBuild().
    o.building_ = buildDepth_ > 0;
    objects_.push_back(std::move(owned));
    if (o.building_) built_.push_back(&o);
    // The parent is set with keepWorld false, so the new object keeps its local pose. A dead
    // parent is ignored and the object stays at the root.
    if (parent && parent->alive()) o.transform_.setParent(&parent->transform_, false);
    return o;
}

void World::takeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    out.swap(moved_);  // both keep their storage
    // Nulls stand for transforms freed after they were listed (destroyObjectNow); they must go
    // before the next loop dereferences the entries.
    std::erase(out, nullptr);
    // Clearing the flag lets the next change list the transform again.
    for (Transform* t : out) t->queued_ = false;
}

size_t World::objectCount() const {
    size_t n = 0;
    for (const auto& o : objects_)
        if (o && o->alive()) ++n;
    return n;
}

// The behaviour's index is shared by behaviours_ and updateState_, so both lists must grow
// together. On an object still being built, activation is left to endBuild().
void World::registerBehaviour(Behaviour& b) {
    b.worldIndex_ = behaviours_.size();
    behaviours_.push_back(&b);
    updateState_.push_back(0);
    if (!b.object_->building_ && b.object_->activeInHierarchy_) activate(b);
}

// Must follow each change of started_ or enableCalled_, or the update loop works from an old
// state. Only the kLive bit changes: a byte holding kNoUpdate (2) becomes 3 when live, which is
// not equal to kLive (1), so the update loop still skips it.
void World::refreshLive(Behaviour& b) {
    uint8_t& s = updateState_[b.worldIndex_];
    s = (b.started_ && b.enableCalled_) ? uint8_t(s | kLive) : uint8_t(s & ~kLive);
}

// Safe to call repeatedly: the flags let awake() through once and onEnable() once per enabling. A
// disabled behaviour on a shown object still gets awake(), but not onEnable().
void World::activate(Behaviour& b) {
    Object& o = *b.object_;
    if (!b.alive() || !o.activeInHierarchy_ || o.building_) return;
    if (!b.awoken_) {
        b.awoken_ = true;
        call(b, Hook::Awake);
    }
    // Tested afresh because awake() may have disabled or destroyed the behaviour or hidden its
    // object.
    if (b.enabled_ && !b.enableCalled_ && b.alive() && o.activeInHierarchy_) {
        b.enableCalled_ = true;
        refreshLive(b);
        call(b, Hook::OnEnable);
        // start() is not called here but queued for runStarts(). startQueued_ keeps a behaviour
        // that is switched off and on again before that step from being listed twice.
        if (!b.started_ && !b.startQueued_ && b.alive()) {
            b.startQueued_ = true;
            startQueue_.push_back(&b);
        }
    }
}

void World::setEnabledLive(Behaviour& b, bool live) {
    // onDisable() pairs with an earlier onEnable(). The flag is cleared before the hook, so hiding
    // the object from inside onDisable() does not call it a second time.
    if (!live && b.enableCalled_) {
        b.enableCalled_ = false;
        refreshLive(b);
        call(b, Hook::OnDisable);
    }
}

// Recomputes whether the object is shown from its own flag and its parent's state, and passes a
// change down the subtree. If nothing changed it stops at once, leaving the children untouched.
void World::refreshActive(Object& o) {
    const Object* p = o.parent();
    const bool now = o.activeSelf_ && (!p || p->activeInHierarchy_);
    if (now == o.activeInHierarchy_) return;
    // Set before the hooks run, so they see the new state and a nested call can detect a change
    // back.
    o.activeInHierarchy_ = now;
    if (!o.building_) {
        for (size_t i = 0; i < o.behaviours_.size(); ++i) {
            Behaviour& b = *o.behaviours_[i];
            if (now) {
                activate(b);
            } else {
                stopRoutines(b);
                setEnabledLive(b, false);
            }
            // The nested call that flipped the state has already dealt with the behaviours and
            // children, so going on would apply an outdated state.
            if (o.activeInHierarchy_ != now) return;  // a hook flipped it back
        }
    }
    // The children as they were before any hook ran, kept on a stack shared by the recursion
    // (hooks may reparent them; no list is copied per call).
    const size_t base = activeStack_.size();
    const auto& kids = o.transform_.children();
    activeStack_.insert(activeStack_.end(), kids.begin(), kids.end());
    const size_t end = activeStack_.size();
    // Entries are read by index because the recursion may grow the stack and move its storage.
    // Each call trims the stack back to its own base, so the range from base to end stays intact
    // for the caller.
    for (size_t i = base; i < end; ++i)
        if (Object& c = activeStack_[i]->object(); c.alive()) refreshActive(c);
    activeStack_.resize(base);
}

void World::endBuild() {
    // Example with two nested scopes: the inner end takes the depth from 2 to 1 and returns, the
    // outer takes it from 1 to 0 and runs the hooks. An end without a begin is ignored.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    std::vector<Object*> built;
    built.swap(built_);
    // The flag is cleared on the whole batch before the first hook, so a hook that shows or hides
    // another object of the batch takes effect on it immediately.
    for (Object* o : built) o->building_ = false;
    for (Object* o : built) {
        if (!o->alive() || !o->activeInHierarchy_) continue;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) activate(*o->behaviours_[i]);
    }
}

// Marks the whole subtree dead at once, so lookups and destroy() skip it for the rest of the
// frame, while the memory stays valid until processDestroyed().
void World::markDestroyed(Object& o) {
    if (o.transform_.watched_) o.transform_.noteMoved();  // its mirror leaves with it
    for (auto& b : o.behaviours_) b->markDead();
    for (Transform* c : o.transform_.children()) markDestroyed(c->object());
    o.markDead();
}

void World::destroy(Object& o) {
    if (!o.alive()) return;
    markDestroyed(o);
    destroyQueue_.push_back(&o);
}

void World::destroy(Behaviour& b) {
    if (!b.alive()) return;
    b.markDead();
    if (Transform& t = b.object().transform_; t.watched_) t.noteMoved();  // its mirror may go
    destroyBehaviourQueue_.push_back(&b);
}

void World::destroyObjectNow(Object& o) {
    // Hooks first, parent before children, then free the whole subtree.
    std::vector<Object*> subtree{&o};
    // The list grows while it is walked, level by level, so a parent always comes before its
    // children. Reading it backwards below therefore frees children before their parents.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(&c->object());
    for (Object* obj : subtree) {
        for (size_t i = 0; i < obj->behaviours_.size(); ++i) {
            Behaviour& b = *obj->behaviours_[i];
            stopRoutines(b);
            if (b.enableCalled_) {
                b.enableCalled_ = false;
                refreshLive(b);
                call(b, Hook::OnDisable);
            }
            if (b.awoken_) call(b, Hook::OnDestroy);
        }
    }
    if (Transform* p = o.transform_.parent_) {
        auto& v = p->children_;
        v.erase(std::find(v.begin(), v.end(), &o.transform_));
        o.transform_.parent_ = nullptr;
    }
    ++hierarchyVersion_;
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* obj = *it;
        // The moved list gets a null instead of a pointer to freed memory; takeMovedTransforms()
        // drops it later.
        if (obj->transform_.queued_)
            std::replace(moved_.begin(), moved_.end(), &obj->transform_, static_cast<Transform*>(nullptr));
        for (auto& b : obj->behaviours_) forget(*b);
        obj->transform_.children_.clear();
        // Leaves a hole rather than erasing, so the worldIndex_ of the other objects stays valid
        // until compact().
        objects_[obj->worldIndex_].reset();
    }
    holes_ = true;
}

void World::processDestroyed() {
    // Repeats because onDisable() and onDestroy() may destroy more. Each round swaps the queues
    // into local lists, so such additions wait for the next round instead of changing the list
    // being walked.
    while (!destroyQueue_.empty() || !destroyBehaviourQueue_.empty()) {
        std::vector<Behaviour*> bs;
        bs.swap(destroyBehaviourQueue_);
        for (Behaviour* b : bs) {
            stopRoutines(*b);
            if (b->enableCalled_) {
                b->enableCalled_ = false;
                refreshLive(*b);
                call(*b, Hook::OnDisable);
            }
            if (b->awoken_) call(*b, Hook::OnDestroy);
            Object& o = *b->object_;
            // The world's lists must let go of the behaviour before the erase below frees it.
            forget(*b);
            auto& v = o.behaviours_;
            v.erase(std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == b; }));
            holes_ = true;
        }
        std::vector<Object*> os;
        os.swap(destroyQueue_);
        // A queued object may sit below another queued one: free only the top ones once.
        for (Object* o : os) {
            bool underQueued = false;
            for (Object* p = o->parent(); p; p = p->parent())
                if (std::find(os.begin(), os.end(), p) != os.end()) underQueued = true;
            if (!underQueued) destroyObjectNow(*o);
        }
    }
}

// During runStarts() the queue is being walked by index, so the entry is nulled to keep the others
// in place; otherwise it can simply be erased.
void World::forget(Behaviour& b) {
    behaviours_[b.worldIndex_] = nullptr;
    updateState_[b.worldIndex_] = 0;
    if (!b.startQueued_) return;
    if (runningStarts_) {
        std::replace(startQueue_.begin(), startQueue_.end(), &b, static_cast<Behaviour*>(nullptr));
    } else {
        std::erase(startQueue_, &b);
    }
}

Object* World::find(std::string_view name) const {
    // Walks in creation order, so the oldest match wins. Destroyed objects stay in the list until
    // they are freed, hence the alive() test.
    for (const auto& o : objects_)
        if (o && o->alive() && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->alive() && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& o : objects_)
        if (o && o->alive() && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ---- templates -------------------------------------------------------------------------------

void World::registerTemplate(std::string path, Template::Builder builder) {
    // Registering a path again replaces the builder for later lookups; a Template already handed
    // out shares the old one and keeps working.
    templates_[std::move(path)] = std::make_shared<const Template::Builder>(std::move(builder));
}

bool World::hasTemplate(std::string_view path) const { return templates_.count(std::string(path)) != 0; }

Template World::findTemplate(std::string_view path) const {
    auto it = templates_.find(std::string(path));
    if (it == templates_.end()) {
        Log::error("No object template at \"" + std::string(path) + "\".");
        return {};
    }
    return Template(it->first, it->second);
}

Object* World::instantiate(const Template& t, Object* parent) { return build(t, parent, nullptr, nullptr); }

Object* World::instantiate(const Template& t, Object* parent, glm::vec3 position, glm::vec3 euler) {
    return build(t, parent, &position, &euler);
}

// Builds inside a scope so that parent and pose are set before awake() and onEnable() run. A null
// position or euler leaves the template's own value.
Object* World::build(const Template& t, Object* parent, const glm::vec3* position, const glm::vec3* euler) {
    if (!t) {
        Log::error("Cannot copy an empty object template.");
        return nullptr;
    }
    beginBuild();
    Object* root = nullptr;
    try {
        root = &(*t.builder_)(*this);
        // Parenting comes first: position and euler are world values, so setting them earlier
        // would let the parent shift them.
        if (parent && parent->alive()) root->transform().setParent(&parent->transform(), false);
        if (position) root->transform().setPosition(*position);
        if (euler) root->transform().setEulerAngles(*euler);
    } catch (const std::exception& e) {
        Log::error("Building the template \"" + t.path() + "\" failed: " + e.what());
        root = nullptr;
    }
    endBuild();
    // The hooks run by endBuild() may have destroyed the new root, in which case the caller gets
    // null.
    return root && root->alive() ? root : nullptr;
}

Object* World::instantiate(std::string_view path, Object* parent) {
    Template t = findTemplate(path);
    return t ? instantiate(t, parent) : nullptr;
}

// ---- scenes ----------------------------------------------------------------------------------

void World::addScene(int buildIndex, std::string name, std::function<void(World&)> builder) {
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

bool World::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        Log::error("Scene " + std::to_string(buildIndex) + " is not in the scene table.");
        return false;
    }
    // Just noted here, so the running hooks keep their scene. A second request before the load
    // replaces the first.
    pendingScene_ = buildIndex;
    return true;
}

void World::doSceneLoad() {
    const int index = pendingScene_;
    // Cleared before the work starts, so a hook or the new scene's builder can ask for another
    // load without it being lost.
    pendingScene_ = -1;
    // Destroying the roots takes their children along. destroy() marks and queues without touching
    // objects_, so the walk stays valid.
    for (const auto& o : objects_)
        if (o && o->alive() && !o->parent() && !o->keepAlive_) destroy(*o);
    // The old scene's last hooks run before active_ changes, so they still see the old scene as
    // the active one.
    processDestroyed();
    const auto& [name, builder] = scenes_.at(index);
    active_ = {index, name};
    beginBuild();
    try {
        builder(*this);
    } catch (const std::exception& e) {
        Log::error("Building scene " + std::to_string(index) + " failed: " + e.what());
    }
    endBuild();
    // Raised after endBuild(), so awake() and onEnable() of the scene's shown objects have run,
    // while their start() still waits for runStarts().
    sceneLoaded_.invoke(active_, LoadSceneMode::Single);
}

// ---- routines and timers ---------------------------------------------------------------------

void World::startRoutine(Behaviour& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    if (!owner.alive() || !owner.object().activeInHierarchy()) {
        Log::error("A routine cannot start on the hidden or destroyed object " + owner.object().name() + ".");
        h.destroy();
        return;
    }
    h.promise().world = this;
    routines_.push_back({h, Ref<Behaviour>(&owner)});
    resumeRoutine(routines_.back());
}

void World::resumeRoutine(RoutineEntry& entryRef) {
    // The position is kept instead of the reference, which would dangle if the list grows during
    // resume().
    const size_t index = static_cast<size_t>(&entryRef - routines_.data());
    Routine::Handle h = entryRef.handle;
    // None marks the routine as running, which is what stopRoutines() tests; the next wait
    // overwrites it.
    h.promise().wait = WaitKind::None;
    h.resume();  // may start routines and grow routines_
    RoutineEntry& e = routines_[index];
    if (!e.handle) {  // stopped from inside
        h.destroy();
        return;
    }
    if (h.done()) {
        if (auto err = h.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                Log::error(std::string("Exception in a routine: ") + ex.what());
            } catch (...) {
                Log::error("Exception in a routine.");
            }
        }
        h.destroy();
        e.handle = nullptr;
    }
}

void World::stopRoutines(const Behaviour& owner) {
    for (auto& e : routines_) {
        if (!e.handle || e.owner.get() != &owner) continue;
        // A routine that is running right now (it stopped its own behaviour) is freed once it
        // has suspended; resumeRoutine sees the cleared handle.
        bool running = !e.handle.done() && e.handle.promise().wait == WaitKind::None;
        if (!running) e.handle.destroy();
        e.handle = nullptr;
    }
}

size_t World::routineCount() const {
    size_t n = 0;
    for (const auto& e : routines_)
        if (e.handle) ++n;
    return n;
}

void World::resumeRoutines(WaitKind kind) {
    // The count is taken beforehand, so routines started during this pass, which already ran to
    // their first wait, are not looked at again. Entries are erased after the loop, which keeps
    // the indices valid.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h) continue;
        Behaviour* owner = routines_[i].owner.get();
        // Hiding the owner ends its routines for good; they do not continue when it is shown
        // again.
        if (!owner || !owner->object().activeInHierarchy()) {
            h.destroy();
            routines_[i].handle = nullptr;
            continue;
        }
        const auto& p = h.promise();
        bool due = false;
        if (kind == WaitKind::EndOfFrame) {
            due = p.wait == WaitKind::EndOfFrame;
        } else if (p.wait == WaitKind::Seconds) {
            due = time_.time + kTimeEpsilon >= p.until;
        } else if (p.wait == WaitKind::NextFrame) {
            due = time_.frameCount > p.frame;
        }
        if (due) resumeRoutine(routines_[i]);
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

void World::addTimer(Behaviour& owner, std::string name, float first, float period, std::function<void()> fn) {
    timers_.push_back({Ref<Behaviour>(&owner), std::move(name), time_.time + first, period, std::move(fn)});
}

// Entries are only marked, as a timer callback may call this while runTimers() walks the list.
// With all set, the name is not compared.
void World::cancelTimers(const Behaviour& owner, std::string_view name, bool all) {
    for (auto& t : timers_)
        if (t.owner.get() == &owner && (all || t.name == name)) t.cancelled = true;
}

bool World::hasTimer(const Behaviour& owner, std::string_view name) const {
    for (const auto& t : timers_)
        if (!t.cancelled && t.owner.get() == &owner && t.name == name) return true;
    return false;
}

void World::runTimers() {
    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        // Catches up after a long frame: with next at 1.0, a period of 0.5 and the time at 2.1, it
        // fires for 1.0, 1.5 and 2.0 and leaves next at 2.5. The guard limits one timer to 1000
        // calls per frame, so a tiny period cannot hang the loop.
        for (int guard = 0; guard < 1000; ++guard) {
            TimerEntry& t = timers_[i];
            if (t.cancelled) break;
            if (!t.owner) {
                t.cancelled = true;
                break;
            }
            if (time_.time + kTimeEpsilon < t.next) break;
            // A period of zero or less means a single shot. Cancelling before the call means
            // hasTimer() no longer reports it inside its own callback.
            if (t.period <= 0.0f) {
                t.cancelled = true;
            } else {
                t.next += t.period;
            }
            // Copy: the callback may add timers and move the list.
            auto fn = t.fn;
            try {
                fn();
            } catch (const std::exception& e) {
                Log::error("Exception in timer " + timers_[i].name + ": " + e.what());
            }
        }
    }
    std::erase_if(timers_, [](const TimerEntry& t) { return t.cancelled; });
}

// ---- frame -----------------------------------------------------------------------------------

void World::runStarts() {
    runningStarts_ = true;
    // The size is read each time round, so behaviours enabled by a start() get theirs in the same
    // step.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        if (!b || !b->alive()) {
            startQueue_[i] = nullptr;
            continue;
        }
        if (!b->enableCalled_) {  // queued again when it is enabled and shown (activate)
            b->startQueued_ = false;
            startQueue_[i] = nullptr;
            continue;
        }
        b->started_ = true;
        b->startQueued_ = false;
        refreshLive(*b);
        startQueue_[i] = nullptr;
        call(*b, Hook::Start);
    }
    runningStarts_ = false;
    std::erase(startQueue_, nullptr);
}

// Closes the holes and renumbers what is left. For behaviours A, null, B, B moves from index 2 to
// 1 and its state byte moves with it. It must not run while a loop is walking these lists by
// index.
void World::compact() {
    if (!holes_) return;
    holes_ = false;
    std::erase_if(objects_, [](const auto& o) { return !o; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
    size_t kept = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]) {
            b->worldIndex_ = kept;
            behaviours_[kept] = b;
            updateState_[kept++] = updateState_[i];
        }
    behaviours_.resize(kept);
    updateState_.resize(kept);
}

void World::frame(float dt) {
    // Written as a negated test so that NaN also becomes 0, as a negative step does.
    if (!(dt >= 0.0f)) dt = 0.0f;
    dt = std::min(dt, time_.maxDeltaTime);
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * std::max(time_.timeScale, 0.0f);
    time_.time += dt;
    time_.realtimeSinceStartup += dt;
    ++time_.frameCount;
    clock_->advance(dt);

    input_.beginFrame();
    if (pendingScene_ >= 0) doSceneLoad();
    dispatch_.drain();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->preUpdate(*this);  // hooks may add systems
    runStarts();
    // Behaviours created by an update() are appended and reached by this loop, but their state
    // byte is 0 until start() has run, so their first update comes in a later frame.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (updateState_[i] != kLive) continue;  // not live, or its update() does nothing
        Behaviour* b = behaviours_[i];
        if (b && b->alive()) call(*b, Hook::Update);
    }
    // Seconds here covers both timed and next-frame waits; WaitEndOfFrame routines are left for
    // endFrame().
    resumeRoutines(WaitKind::Seconds);
    runTimers();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->postUpdate(*this);  // hooks may add systems
}

void World::applicationPaused(bool paused) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->applicationPaused(*this, paused);
    applicationPause_.invoke(paused);
}

void World::applicationQuitting() {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->applicationQuitting(*this);
}

void World::endFrame() {
    resumeRoutines(WaitKind::EndOfFrame);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame(*this);  // hooks may add systems
    processDestroyed();
    if (pendingScene_ >= 0) doSceneLoad();
    // Comes last, once the frame's loops are over and the freeing above has left its holes.
    compact();
}

}  // namespace engine
