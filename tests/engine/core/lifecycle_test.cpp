/*
 * Checks when the world calls the hooks of its behaviours: at creation, on switching on and off,
 * in a step and on destruction. Recorders write each hook into a journal shared by the test, and
 * the tests compare its lines, often clearing it first so that just the next action shows. Because
 * creation hooks may run as soon as a behaviour is added, recorders get their journal and name
 * inside a template or a build bracket, which holds those hooks back until the fields are set.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
// Records every hook into a shared journal as "name:hook".
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& who, const char* what) { lines.push_back(who + ":" + what); }
    bool has(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
    // Position of the first such line, or -1 if there is none.
    long indexOf(const std::string& l) const {
        auto it = std::find(lines.begin(), lines.end(), l);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

// Each hook writes through j without a check, so j has to be set before awake can run.
struct Recorder : Behaviour {
    Journal* j = nullptr;
    std::string who;
    // Optional action run after the update line is written, so the journal shows the update before
    // anything the action causes.
    std::function<void(Recorder&)> onUpdate;
    int value = 0;  // a field set after creation, read in awake
    // Starts at -1, which is neither the default of value nor the 7 set by the test, so an awake
    // that never ran can be told from one that ran too early.
    int seenInAwake = -1;
    void awake() override {
        seenInAwake = value;
        j->add(who, "awake");
    }
    void onEnable() override { j->add(who, "enable"); }
    void start() override { j->add(who, "start"); }
    void update() override {
        j->add(who, "update");
        if (onUpdate) onUpdate(*this);
    }
    void onDisable() override { j->add(who, "disable"); }
    void onDestroy() override { j->add(who, "destroy"); }
};

}  // namespace

TEST(Lifecycle, HookOrderFromCreationToDestroy) {
    World w;
    Journal j;
    // The builder sets the fields after add() has returned, as game code would. awake must still
    // see them, which the 7 in value checks.
    w.registerTemplate("T", [&](World& wl) -> Object& {
        Object& root = wl.createObject("t");
        auto& rr = root.add<Recorder>();
        rr.j = &j;
        rr.who = std::string("t");
        rr.value = 7;
        Object& kid = wl.createObject("kid", &root);
        auto& rk = kid.add<Recorder>();
        rk.j = &j;
        rk.who = std::string("kid");
        return root;
    });
    Object* copy = w.instantiate(w.findTemplate("T"));
    ASSERT_NE(copy, nullptr);
    // Hooks ran during the copy call, after fields were set, in creation order.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"t:awake", "t:enable", "kid:awake", "kid:enable"}));
    EXPECT_EQ(copy->get<Recorder>()->seenInAwake, 7);
    j.lines.clear();
    // The first step runs every pending start before any update, so an update can count on the
    // others having started.
    w.step(0.1f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"t:start", "kid:start", "t:update", "kid:update"}));
    j.lines.clear();

    // Switching an object off or on calls the hook inside setActive itself, with no step needed.
    copy->findChild("kid")->setActive(false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"kid:disable"}));
    w.step(0.1f);
    EXPECT_FALSE(j.has("kid:update"));
    copy->findChild("kid")->setActive(true);
    EXPECT_TRUE(j.has("kid:enable"));
    j.lines.clear();

    // References and lookups by name read empty as soon as destroy() returns, although the hooks
    // have not run yet.
    Ref<Object> ref = copy;
    Ref<Recorder> kidRef = copy->findChild("kid")->get<Recorder>();
    copy->destroy();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(w.find("t"), nullptr);
    EXPECT_TRUE(j.lines.empty());  // hooks wait for the end of the frame
    w.endFrame();
    // The parent comes before its child, and each object gets its disable before its destroy.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"t:disable", "t:destroy", "kid:disable", "kid:destroy"}));
}

TEST(Lifecycle, BehaviourAddedDuringFrameStartsBeforeItsFirstUpdate) {
    World w;
    Journal j;
    // Holds back the spawner's hooks until scope.end(), by which time its journal and name are
    // set.
    BuildScope scope(w);
    Object& o = w.createObject("spawner");
    auto& r = o.add<Recorder>();
    r.j = &j;
    r.who = std::string("s");
    bool spawned = false;
    r.onUpdate = [&](Recorder&) {
        // The action runs on each update; the flag limits it to one new object.
        if (spawned) return;
        spawned = true;
        // This scope ends when the lambda returns, so the new object wakes within the running
        // step, with its fields set.
        BuildScope inner(w);
        Object& n = w.createObject("new");
        auto& nr = n.add<Recorder>();
        nr.j = &j;
        nr.who = std::string("n");
    };
    scope.end();
    w.step(0.1f);
    EXPECT_TRUE(j.has("n:awake"));
    EXPECT_FALSE(j.has("n:update"));
    // The new behaviour missed the update of the step it was born in; in this one it gets its
    // start and then its first update.
    w.step(0.1f);
    EXPECT_LT(j.indexOf("n:start"), j.indexOf("n:update"));
}

// a was created first and so updates first. It destroys b before b's turn: b gets no update, its
// destroy hook still runs within the same step, and one object is left.
TEST(Lifecycle, DestroyedDuringFrameSkipsTheRestOfIt) {
    World w;
    Journal j;
    w.beginBuild();
    Object& a = w.createObject("a");
    auto& ra = a.add<Recorder>();
    ra.j = &j;
    ra.who = std::string("a");
    Object& b = w.createObject("b");
    auto& rb = b.add<Recorder>();
    rb.j = &j;
    rb.who = std::string("b");
    w.endBuild();
    ra.onUpdate = [&](Recorder&) { b.destroy(); };
    w.step(0.1f);
    EXPECT_TRUE(j.has("a:update"));
    EXPECT_FALSE(j.has("b:update"));
    EXPECT_TRUE(j.has("b:destroy"));
    EXPECT_EQ(w.objectCount(), 1u);
}

TEST(Lifecycle, EnablingInTheUpdateStepCountsAtOnceAndSurvivesFreeingOthers) {
    World w;
    Journal j;
    w.beginBuild();
    Object& gone = w.createObject("gone");
    gone.add<Behaviour>();  // keeps the empty update()
    auto make = [&](const char* name) -> Recorder& {
        auto& r = w.createObject(name).add<Recorder>();
        r.j = &j;
        r.who = name;
        return r;
    };
    Recorder& a = make("a");
    // A behaviour without an update of its own between two that have one, so places in the list of
    // all behaviours and in the list of those to update need not match.
    w.createObject("quiet").add<Behaviour>();
    Recorder& b = make("b");
    make("c");
    w.endBuild();
    // Returns the update lines since the last call and empties the journal; several steps in a row
    // add up until it is called.
    auto updates = [&] {
        std::vector<std::string> out;
        for (const std::string& l : j.lines)
            if (l.ends_with(":update")) out.push_back(l);
        j.lines.clear();
        return out;
    };
    using Lines = std::vector<std::string>;
    w.step(0.1f);
    EXPECT_EQ(updates(), (Lines{"a:update", "b:update", "c:update"}));
    // Switched off and on again by an earlier behaviour's update, in the same step.
    a.onUpdate = [&](Recorder&) { b.setEnabled(false); };
    w.step(0.1f);
    EXPECT_EQ(updates(), (Lines{"a:update", "c:update"}));
    // b comes after a in the order, so switching it on from a's update still gives b its turn in
    // this same step.
    a.onUpdate = [&](Recorder&) { b.setEnabled(true); };
    w.step(0.1f);
    EXPECT_EQ(updates(), (Lines{"a:update", "b:update", "c:update"}));
    // Freeing the objects before them moves everyone's place in the world's lists.
    a.onUpdate = nullptr;
    // The next step frees this object, after which b is switched off. The switch must still hit b
    // at its new place: the first step gives a, b, c and the second only a, c.
    gone.destroy();
    w.step(0.1f);
    b.setEnabled(false);
    w.step(0.1f);
    EXPECT_EQ(updates(), (Lines{"a:update", "b:update", "c:update", "a:update", "c:update"}));
}

TEST(Lifecycle, SwitchedOffBeforeItsStartItStartsOnceWhenSwitchedOnAgain) {
    World w;
    Journal j;
    w.beginBuild();
    auto& r = w.createObject("late").add<Recorder>();
    r.j = &j;
    r.who = "late";
    w.endBuild();
    // Switched off after awake but before the first step, so its start is still owed.
    r.setEnabled(false);
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_FALSE(j.has("late:start"));
    r.setEnabled(true);
    // The behaviour is on again but its object is hidden; both have to be on before start may run.
    r.object().setActive(false);
    w.step(0.1f);
    EXPECT_FALSE(j.has("late:start"));
    r.object().setActive(true);
    w.step(0.1f);
    w.step(0.1f);
    // The two steps after both are on give one start and two updates, so the owed start is neither
    // lost nor repeated.
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "late:start"), 1);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "late:update"), 2);
    EXPECT_LT(j.indexOf("late:start"), j.indexOf("late:update"));
}

TEST(Lifecycle, HookFailureIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        int* after;
        void update() override { throw std::runtime_error("boom"); }
    };
    // Created after the throwing behaviour, so it only counts if the step goes on past the
    // exception.
    struct Counter : Behaviour {
        int n = 0;
        void update() override { ++n; }
    };
    LogCapture cap;
    World w;
    w.createObject("x").add<Thrower>();
    Counter& c = w.createObject("y").add<Counter>();
    w.step(0.1f);
    EXPECT_EQ(c.n, 1);
    // The log line names the hook, the object and the text of the exception.
    EXPECT_TRUE(cap.hasError("Exception in update of x: boom"));
}
