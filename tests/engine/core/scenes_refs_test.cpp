/*
 * Checks what outlives what: objects kept across scene loads, references to destroyed objects, and
 * children under a destroyed or hidden parent. Loads and the freeing of objects wait for the end
 * of a step, while references read empty at once, so the tests look both before and after
 * stepping. The single-instance state is static and shared between tests, so each test that uses
 * it resets it first.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
// Keeps one instance alive across scene loads; a duplicate destroys itself at creation.
struct Keeper : Behaviour {
    // A reference and not a plain pointer: it reads empty once the keeper is destroyed, which lets
    // a later one take the place.
    static inline Ref<Keeper> instance;
    static inline int destroyedDuplicates = 0;
    void awake() override {
        // The first keeper claims the empty reference and gets true; a later one gets false while
        // the first lives.
        if (!keepSingleInstance(instance, *this)) ++destroyedDuplicates;
    }
};
struct Plain : Behaviour {};
}  // namespace

TEST(Scenes, KeptAliveObjectsSurviveAndDuplicatesDestroyThemselves) {
    LogCapture cap;
    World w;
    Keeper::instance.reset();
    Keeper::destroyedDuplicates = 0;
    // Both scenes build the same objects, so loading the second one creates a duplicate keeper.
    auto scene = [](World& wl) {
        wl.createObject("keeper").add<Keeper>();
        wl.createObject("plain").add<Plain>();
    };
    w.addScene(0, "A", scene);
    w.addScene(1, "B", scene);
    std::vector<int> loaded;
    auto id = w.sceneLoaded().add([&](const Scene& s, LoadSceneMode) { loaded.push_back(s.buildIndex); });

    // Only asks for the load; the step below carries it out.
    w.loadScene(0);
    w.step(0.1f);
    Ref<Keeper> first = Keeper::instance;
    Ref<Plain> plainA = w.findFirst<Plain>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(plainA);

    w.loadScene(1);
    EXPECT_TRUE(plainA);  // the load waits for the end of the frame
    w.step(0.1f);
    EXPECT_FALSE(plainA);
    // The keeper of scene A is still the instance; the one built by scene B destroyed itself and
    // is counted once.
    EXPECT_EQ(Keeper::instance, first);
    EXPECT_EQ(Keeper::destroyedDuplicates, 1);
    EXPECT_EQ(w.findAll<Keeper>().size(), 1u);
    // This is the new plain object of scene B, as the one from A went with its scene.
    EXPECT_TRUE(w.findFirst<Plain>());
    EXPECT_EQ(loaded, (std::vector<int>{0, 1}));

    w.sceneLoaded().remove(id);
    // An index without an entry is refused with false and a log line, and scene 1 stays active.
    EXPECT_FALSE(w.loadScene(7));
    EXPECT_TRUE(cap.hasError("Scene 7 is not in the scene table."));
    w.step(0.1f);
    EXPECT_EQ(w.activeScene().buildIndex, 1);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST(Scenes, TheNextKeeperTakesOverOnceTheKeptOneIsDestroyed) {
    World w;
    Keeper::instance.reset();
    Keeper::destroyedDuplicates = 0;
    Object& first = w.createObject("first");
    first.add<Keeper>();
    EXPECT_TRUE(first.keepAlive());
    Object& copy = w.createObject("copy");
    // awake runs inside add(), so the duplicate is already counted on the next line, without a
    // step.
    copy.add<Keeper>();
    EXPECT_EQ(Keeper::destroyedDuplicates, 1);
    EXPECT_FALSE(copy.keepAlive());
    first.destroy();
    w.step(0.1f);
    // The reference is empty by now, so this keeper claims it and the count of duplicates stays at
    // 1.
    Keeper& next = w.createObject("next").add<Keeper>();
    EXPECT_EQ(Keeper::instance.get(), &next);
    EXPECT_TRUE(next.object().keepAlive());
    EXPECT_EQ(Keeper::destroyedDuplicates, 1);
}

TEST(Scenes, MissingTemplateLogsAndReturnsEmpty) {
    LogCapture cap;
    World w;
    EXPECT_FALSE(w.findTemplate("Popups/Nope"));
    // A missing template gives null and an error line instead of an exception, so the caller has
    // to check the result.
    EXPECT_EQ(w.instantiate("Popups/Nope"), nullptr);
    EXPECT_TRUE(cap.hasError("No object template at \"Popups/Nope\"."));
}

TEST(Refs, ReadEmptyAfterDestroyAndSlotReuseDoesNotRevive) {
    World w;
    Object& a = w.createObject("a");
    Plain& p = a.add<Plain>();
    Ref<Object> ra = &a;
    Ref<Plain> rp = &p;
    // Destroying a behaviour leaves its object alive: rp is empty while ra still holds.
    p.destroy();
    EXPECT_FALSE(rp);
    EXPECT_TRUE(ra);
    EXPECT_EQ(a.get<Plain>(), nullptr);
    w.step(0.1f);
    a.destroy();
    w.step(0.1f);
    // New entities take the freed slots; old refs must stay empty.
    for (int i = 0; i < 4; ++i) w.createObject("n").add<Plain>();
    // A reference that knew only its slot would now find one of the new objects there.
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
}

TEST(Refs, DestroyedChildrenGoWithTheParent) {
    World w;
    Object& root = w.createObject("root");
    Object& kid = w.createObject("kid", &root);
    Object& grandkid = w.createObject("grandkid", &kid);
    Ref<Object> rk = &grandkid;
    // The destruction reaches two levels down at once; the objects stop being counted after the
    // step.
    root.destroy();
    EXPECT_FALSE(rk);
    EXPECT_EQ(w.find("kid"), nullptr);
    w.step(0.1f);
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(Hierarchy, HiddenParentHidesChildrenAndLookupsSkipThem) {
    World w;
    Object& root = w.createObject("root");
    Object& kid = w.createObject("kid", &root);
    kid.add<Plain>();
    root.setActive(false);
    // Hiding the parent leaves the child's own flag on, so showing the parent again brings the
    // child back without touching it.
    EXPECT_FALSE(kid.activeInHierarchy());
    EXPECT_TRUE(kid.activeSelf());
    EXPECT_EQ(root.getInChildren<Plain>(), nullptr);
    // The argument true includes hidden objects in the search.
    EXPECT_NE(root.getInChildren<Plain>(true), nullptr);
    EXPECT_EQ(w.findFirst<Plain>(), nullptr);
    root.setActive(true);
    EXPECT_NE(w.findFirst<Plain>(), nullptr);
    // The search upwards starts at the object itself, so the child's own behaviour is found
    // although the parent has none.
    EXPECT_EQ(kid.getInParent<Plain>(), kid.get<Plain>());
}
