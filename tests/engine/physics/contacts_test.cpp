// Trigger contacts: who meets whom, once per overlap, hiding, code moves, and hooks that change
// the scene while contacts are being delivered.
#include <functional>
#include <stdexcept>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

struct PairCase {
    const char* name;
    bool aMoves, bMoves;
    bool aTrigger, bTrigger;
    bool sameBody;  // b is a child of a, which carries the moving body
    bool meet;
};

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKinds, MeetOncePerOverlapOnlyWithAMovingSide) {
    const PairCase& k = GetParam();
    Object& a = k.aMoves ? mover("a", {0, 0, 0}) : still("a", {0, 0, 0});
    Object& b = k.sameBody ? still("b", {0.5f, 0, 0}, &a)
                : k.bMoves ? mover("b", {0.5f, 0, 0})
                           : still("b", {0.5f, 0, 0});
    a.get<BoxCollider>()->setIsTrigger(k.aTrigger);
    b.get<BoxCollider>()->setIsTrigger(k.bTrigger);
    const Names once = k.meet ? Names{"a<b", "b<a"} : Names{};

    step(5);  // overlapping all along: one contact at most
    EXPECT_EQ(take(), once);

    // Apart, then overlapping again: a new contact.
    Object& moved = k.sameBody ? a : b;
    moved.transform().setPosition({k.sameBody ? 5.0f : 5.5f, 0, 0});
    step(2);
    EXPECT_EQ(take(), Names{});
    moved.transform().setPosition({k.sameBody ? 0.0f : 0.5f, 0, 0});
    step(2);
    EXPECT_EQ(take(), once);
}

INSTANTIATE_TEST_SUITE_P(Physics, PairKinds,
                         ::testing::Values(PairCase{"StillStill", false, false, true, true, false, false},
                                           PairCase{"MovingStill", true, false, true, true, false, true},
                                           PairCase{"StillMoving", false, true, true, true, false, true},
                                           PairCase{"MovingMoving", true, true, true, true, false, true},
                                           PairCase{"OneSolid", true, false, false, true, false, true},
                                           PairCase{"BothSolid", true, false, false, false, false, false},
                                           PairCase{"SameBody", true, false, true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ContactsBeginOnEntryAndAMoverThatStoodStillStillMeets) {
    Object& m = mover("runner", {0, 0, 0});
    still("coin", {3, 0, 0});
    still("spike", {3.6f, 0, 0});  // overlaps the coin: two still colliders never meet
    step(60);                      // longer than Box2D needs to put a body to sleep
    EXPECT_EQ(take(), Names{});

    m.transform().setPosition({2.2f, 0, 0});  // touches the coin only
    step();
    EXPECT_EQ(take(), (Names{"runner<coin", "coin<runner"}));
    m.transform().setPosition({2.7f, 0, 0});  // still in the coin, now in the spike too
    step(3);
    EXPECT_EQ(take(), (Names{"runner<spike", "spike<runner"}));
    m.transform().setPosition({0, 0, 0});
    step();
    // A hair (0.01) apart is no contact, edges that just touch are.
    m.transform().setPosition({1.99f, 0, 0});
    step();
    EXPECT_EQ(take(), Names{});
    m.transform().setPosition({2.0f, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"runner<coin", "coin<runner"}));

    // Two solid colliders overlap unreported until one of them becomes a trigger.
    m.get<BoxCollider>()->setIsTrigger(false);
    Object& wall = still("wall", {1.5f, 0, 0});
    wall.get<BoxCollider>()->setIsTrigger(false);
    step(2);
    EXPECT_EQ(take(), Names{});
    wall.get<BoxCollider>()->setIsTrigger(true);
    step();
    EXPECT_EQ(take(), (Names{"runner<wall", "wall<runner"}));
}

TEST_F(PhysicsTest, HiddenCollidersTakeNoPartAndMeetAgainWhenShown) {
    Object& holder = w.createObject("holder");
    Object& m = mover("runner", {0, 0, 0}, &holder);
    Object& coin = still("coin", {0, 0.5f, 0});
    step();
    EXPECT_EQ(take().size(), 2u);

    coin.setActive(false);
    m.transform().setPosition({0, 3, 0});
    step();
    m.transform().setPosition({0, 0, 0});  // through the hidden coin and back
    step();
    EXPECT_EQ(take(), Names{});
    EXPECT_EQ(namesAt({0, 0.5f}), Names{"runner"});
    coin.setActive(true);
    step(3);
    EXPECT_EQ(take(), (Names{"runner<coin", "coin<runner"}));

    // Hiding a parent hides the mover. Shown again, it meets the coin and one made meanwhile; the
    // earlier-created side hears each contact first.
    holder.setActive(false);
    step();
    still("coin2", {0, -0.5f, 0});
    step();
    EXPECT_EQ(take(), Names{});
    holder.setActive(true);
    step();
    EXPECT_EQ(take(), (Names{"runner<coin", "coin<runner", "runner<coin2", "coin2<runner"}));
    // A disabled collider is out as well.
    coin.get<BoxCollider>()->setEnabled(false);
    step();
    coin.get<BoxCollider>()->setEnabled(true);
    step();
    EXPECT_EQ(take().size(), 2u);
    EXPECT_EQ(physics().colliderCount(), 3u);
}

// Records update() in the contact list, to show where in the frame contacts arrive.
class Mark : public Behaviour {
public:
    Mark(std::vector<std::string>& heard, std::function<void()> onUpdate) : heard_(heard), fn_(std::move(onUpdate)) {}
    void update() override {
        heard_.push_back("update");
        if (fn_) std::exchange(fn_, nullptr)();
    }

private:
    std::vector<std::string>& heard_;
    std::function<void()> fn_;
};

TEST_F(PhysicsTest, CollidersMovedByCodeMeetAtTheNextFramesStepBeforeUpdate) {
    mover("runner", {0, 0, 0});
    // A segment far behind whose spike child is recycled onto the runner by an update().
    Object& segment = still("segment", {-40, 5, 0});
    segment.get<BoxCollider>()->setSize({0.1f, 0.1f});
    still("spike", {-40, 0, 0}, &segment);
    Object& course = w.createObject("course");
    course.add<Mark>(heard, [&] { segment.transform().setPosition({0, 5, 0}); });
    step();
    EXPECT_EQ(take(), Names{"update"});
    step();
    EXPECT_EQ(take(), (Names{"runner<spike", "spike<runner", "update"}));

    // A holder flipped to the lower side mirrors its child onto a runner there.
    Object& holder = w.createObject("holder");
    holder.transform().setPosition({10, 0, 0});
    still("pin", {10, 1, 0}, &holder).get<BoxCollider>()->setSize({0.2f, 0.2f});
    mover("low", {10, -1, 0});
    step();
    EXPECT_EQ(take(), Names{"update"});
    holder.transform().setLocalScale({1, -1, 0});
    step();
    EXPECT_EQ(take(), (Names{"pin<low", "low<pin", "update"}));
}

// Only what moved is synced: every way a collider's place changes must still reach the step.
TEST_F(PhysicsTest, EveryChangeOfPlaceReachesTheStepAndDestroyedOnesLeaveAtOnce) {
    mover("runner", {0, 0, 0});
    Object& top = w.createObject("top");
    Object& mid = w.createObject("mid", &top);
    Object& deep = still("deep", {-30, 0, 0}, &mid);
    step();
    EXPECT_EQ(take(), Names{});
    // The grandparent moves it onto the runner; reading its place in between cleans its matrix,
    // and a later move of the parent in the same frame still counts.
    top.transform().setPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(deep.transform().position().x, -20.0f);
    mid.transform().setLocalPosition({20, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"runner<deep", "deep<runner"}));

    // A size change alone brings a far box onto the runner.
    Object& wide = still("wide", {5, 0, 0}, nullptr, {1, 1});
    step();
    wide.get<BoxCollider>()->setSize({10.5f, 1});
    step();
    EXPECT_EQ(take(), (Names{"runner<wide", "wide<runner"}));

    // Destroyed (or its collider destroyed) before the step of the next frame: out of that step
    // and of point queries at once, though the object is freed only at the frame's end.
    Object& coin = still("coin", {30, 0, 0});
    Object& gem = still("gem", {30, 0, 0});
    Object& late = mover("late", {50, 0, 0});
    step();
    w.dispatch().post([&] {
        late.transform().setPosition({30, 0, 0});
        coin.destroy();
        w.destroy(*gem.get<BoxCollider>());
    });
    w.frame(kDt);
    EXPECT_EQ(namesAt({30, 0}), Names{"late"});
    w.endFrame();
    EXPECT_EQ(take(), Names{});
}

TEST_F(PhysicsTest, MovingBodiesOnParentsAddedAndRemovedLater) {
    Object& ship = w.createObject("ship");
    Object& hull = still("hull", {0, 0, 0}, &ship);
    still("rock", {0.5f, 0, 0});
    step();
    EXPECT_EQ(take(), Names{});
    EXPECT_EQ(hull.get<BoxCollider>()->attachedBody(), nullptr);

    auto& body = ship.add<MovingBody>();  // the child collider now moves with the ship
    EXPECT_EQ(hull.get<BoxCollider>()->attachedBody(), &body);
    step();
    EXPECT_EQ(take(), (Names{"hull<rock", "rock<hull"}));

    body.setEnabled(false);  // still again: the overlap is no contact
    step();
    body.setEnabled(true);
    step();
    EXPECT_EQ(take(), (Names{"hull<rock", "rock<hull"}));

    // A still collider moved under the ship becomes part of it.
    Object& crate = still("crate", {1.2f, 0, 0});
    step();
    EXPECT_EQ(take(), Names{});
    crate.transform().setParent(&ship.transform());
    step();
    EXPECT_EQ(take(), (Names{"rock<crate", "crate<rock"}));
}

// Hooks that change the scene in the middle of delivery.
class OnHit : public Behaviour {
public:
    explicit OnHit(std::function<void(OnHit&, Collider&)> fn) : fn_(std::move(fn)) {}
    void onTriggerEnter(Collider& other) override { fn_(*this, other); }

private:
    std::function<void(OnHit&, Collider&)> fn_;
};

TEST_F(PhysicsTest, HooksMayDestroyHideThrowAndCreate) {
    LogCapture cap;
    // The runner picks up coins (hides them), one of its behaviours destroys itself on its
    // first contact, another throws.
    Object& runner = mover("runner", {0, 0, 0});
    runner.add<OnHit>([](OnHit& self, Collider&) { self.destroy(); });
    runner.add<OnHit>([](OnHit&, Collider&) { throw std::runtime_error("boom"); });
    runner.add<OnHit>([](OnHit&, Collider& other) {
        if (other.object().compareTag("Coins")) other.object().setActive(false);
    });
    Object& coin = still("coin", {0.2f, 0, 0});
    coin.setTag("Coins");
    step();
    // The coin was hidden by the runner's hook before its own behaviours heard the contact.
    EXPECT_EQ(take(), Names{"runner<coin"});
    EXPECT_TRUE(cap.hasError("Exception in onTriggerEnter of runner: boom"));
    EXPECT_FALSE(coin.activeSelf());

    // A spike whose hook destroys the runner: the second spike's contact in the same step is
    // skipped.
    Ref<Object> r2 = &mover("r2", {20, 0, 0});
    Object& spike = still("spike", {20.3f, 0, 0});
    spike.add<OnHit>([](OnHit&, Collider& other) { other.object().destroy(); });
    still("spike2", {19.7f, 0, 0});
    step();
    EXPECT_EQ(take(), (Names{"r2<spike", "spike<r2"}));
    EXPECT_FALSE(r2);

    // A hook that creates a collider on the spot: it meets at the next step.
    mover("r3", {40, 0, 0});
    Object& maker = still("maker", {40.5f, 0, 0});
    maker.add<OnHit>([this](OnHit& self, Collider&) {
        still("made", {40, 0.5f, 0});
        self.destroy();
    });
    step();
    EXPECT_EQ(take(), (Names{"r3<maker", "maker<r3"}));
    step();
    EXPECT_EQ(take(), (Names{"r3<made", "made<r3"}));
}

}  // namespace
}  // namespace physics_test
