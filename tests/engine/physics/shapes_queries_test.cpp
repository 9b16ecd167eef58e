// Shapes that follow their transforms (mirrored, rotated, zero scale), world bounds, the point
// query and its order, and bad collider settings.
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// One collider under a holder at x 10: the transforms and box settings that go in, and the
// world-space corners min and max that must come out. Where min equals max along an axis, the box
// has no area.
struct ShapeCase {
    const char* name;
    glm::vec3 parentScale;
    glm::vec3 localPos, localScale, localEuler;
    glm::vec2 size, offset;
    glm::vec2 min, max;
};

class Shapes : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, BoundsAndPhysicsShapeFollowTheTransform) {
    const ShapeCase& k = GetParam();
    Object& holder = w.createObject("holder");
    holder.transform().setPosition({10, 0, 0});
    holder.transform().setLocalScale(k.parentScale);
    Object& box = w.createObject("box", &holder);
    box.transform().setLocalPosition(k.localPos);
    box.transform().setLocalScale(k.localScale);
    box.transform().setLocalEulerAngles(k.localEuler);
    auto& c = box.add<BoxCollider>(k.size, k.offset);

    // Bounds come from the transform at once, before any step.
    const Bounds b = c.bounds();
    EXPECT_NEAR(b.min.x, k.min.x, 1e-4f);
    EXPECT_NEAR(b.min.y, k.min.y, 1e-4f);
    EXPECT_NEAR(b.max.x, k.max.x, 1e-4f);
    EXPECT_NEAR(b.max.y, k.max.y, 1e-4f);
    EXPECT_NEAR(b.size().x, 2 * b.extents().x, 1e-6f);

    // The physics shape sits where the bounds say: found inside, not found a little outside
    // (closer than the broad phase's fattening).
    step();
    // ZeroScaleX and ZeroParentY have no area: their bounds are still well defined, but they stay
    // out of physics and even their centre finds nothing.
    const bool hasArea = b.size().x > 0 && b.size().y > 0;
    EXPECT_EQ(c.takesPart(), hasArea);
    EXPECT_EQ(namesAt(b.center()), hasArea ? Names{"box"} : Names{});
    // Four probes, each 0.05 beyond the middle of one side: for Plain, with centre 10.5, 0 and
    // extents 1, 0.5, they land at x 9.45 and 11.55 and at y -0.55 and 0.55. This needs turns of 0
    // or 90 degrees, where the shape fills its bounds.
    const glm::vec2 c0 = b.center(), e = b.extents() + glm::vec2(0.05f);
    for (glm::vec2 p : {c0 + glm::vec2(e.x, 0), c0 - glm::vec2(e.x, 0), c0 + glm::vec2(0, e.y), c0 - glm::vec2(0, e.y)})
        EXPECT_EQ(namesAt(p), Names{}) << p.x << ", " << p.y;
}

// Corners come from scaling, then rotating, then moving. Scaled: the centre is 10 + 2 * 1 = 12 and
// the width 2 * 2 * 1 = 4, so x runs from 10 to 14. MirroredRotated: the mirror turns the offset
// 0.5, 0 into -0.5, 0 and the rotation makes that 0, -0.5, so y runs from -1.5 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Physics, Shapes,
    ::testing::Values(
        ShapeCase{"Plain", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 1}, {0.5f, 0}, {9.5f, -0.5f}, {11.5f, 0.5f}},
        ShapeCase{
            "MirroredX", {1, 1, 1}, {0, 0, 0}, {-1, 1, 1}, {0, 0, 0}, {2, 1}, {0.5f, 0}, {8.5f, -0.5f}, {10.5f, 0.5f}},
        ShapeCase{"FlippedHolder", {1, -1, 0}, {0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {2, 1}, {0, 0.5f}, {9, -2}, {11, -1}},
        ShapeCase{
            "Rotated90", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, {2, 1}, {0.5f, 0}, {9.5f, -0.5f}, {10.5f, 1.5f}},
        ShapeCase{"MirroredRotated",
                  {1, 1, 1},
                  {0, 0, 0},
                  {-1, 1, 1},
                  {0, 0, 90},
                  {2, 1},
                  {0.5f, 0},
                  {9.5f, -1.5f},
                  {10.5f, 0.5f}},
        ShapeCase{"Scaled", {2, 1, 1}, {1, 0, 0}, {1, 3, 1}, {0, 0, 0}, {2, 1}, {0, 0}, {10, -1.5f}, {14, 1.5f}},
        ShapeCase{"ZeroScaleX", {1, 1, 1}, {0, 0, 0}, {0, 1, 1}, {0, 0, 0}, {2, 1}, {0.5f, 0}, {10, -0.5f}, {10, 0.5f}},
        ShapeCase{"ZeroParentY", {1, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 1}, {0, 0}, {9, 0}, {11, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a bad size, a zero scale is a normal state: it takes the collider out without an error,
// and once the scale is back the next step reports a fresh contact.
TEST_F(PhysicsTest, ZeroScaleTakesNoPartUntilItHasSizeAgain) {
    LogCapture cap;
    mover("runner", {0, 0, 0});
    Object& coin = still("coin", {0.3f, 0, 0});
    coin.transform().setLocalScale({0, 0, 1});
    step(3);
    EXPECT_EQ(take(), Names{});
    EXPECT_FALSE(coin.get<BoxCollider>()->takesPart());
    // The point lies in the runner too, which reaches to 0.5, so the query works and leaves out
    // the coin alone.
    EXPECT_EQ(namesAt({0.3f, 0}), Names{"runner"});

    coin.transform().setLocalScale({-1, 1, 1});  // back, mirrored
    step();
    EXPECT_EQ(take(), (Names{"runner<coin", "coin<runner"}));
    // Mirrored about its centre, the coin covers x from -0.2 to 0.8; 0.7 is beyond the runner's
    // edge at 0.5, so only the coin is hit.
    EXPECT_EQ(namesAt({0.7f, 0}), Names{"coin"});
    for (const LogLine& l : cap.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;  // no fault of anyone's
}

TEST_F(PhysicsTest, PointQueryFrontMostFirstAndExactShapes) {
    still("back", {0, 0, 2});
    still("front", {0, 0, -1});
    still("mid1", {0, 0, 0});
    mover("moving", {0, 0, 1});
    still("mid2", {0, 0, 0});  // same z as mid1, created later: before it
    Object& turned = still("turned", {5, 0, 0});
    turned.transform().setLocalEulerAngles({0, 0, 45});
    step();
    // Smaller z comes first: -1, 0, 0, 1, 2. overlapPoint gives the head of this list.
    EXPECT_EQ(namesAt({0.2f, -0.3f}), (Names{"front", "mid2", "mid1", "moving", "back"}));
    EXPECT_EQ(physics().overlapPoint({0, 0})->object().name(), "front");

    // Inside the boxes' fattened broad-phase bounds but outside the shapes.
    EXPECT_EQ(namesAt({0.55f, 0}), Names{});
    // The turned 1 x 1 box ends where |dx| + |dy| passes 0.707: 0.45 + 0.45 is outside, while 0.6
    // + 0 is inside although an unturned box would end at 0.5.
    EXPECT_EQ(namesAt({5.45f, 0.45f}), Names{});  // in the turned box's bounds, outside the diamond
    EXPECT_EQ(namesAt({5.6f, 0}), Names{"turned"});
    EXPECT_EQ(namesAt({std::nanf(""), 0}), Names{});
    EXPECT_EQ(physics().overlapPoint({3, 3}), nullptr);

    // Hidden ones are not found; a change of z alone reorders at the next sync.
    w.find("front")->setActive(false);
    w.find("back")->transform().setPosition({0, 0, -5});
    EXPECT_EQ(namesAt({0, 0}).front(), "mid2");
    physics().syncTransforms();
    EXPECT_EQ(namesAt({0, 0}), (Names{"back", "mid2", "mid1", "moving"}));

    // A move by code is seen by queries after the next step (or an explicit sync).
    w.find("mid1")->transform().setPosition({-3, 0, 0});
    EXPECT_EQ(namesAt({-3, 0}), Names{});
    step();
    EXPECT_EQ(namesAt({-3, 0}), Names{"mid1"});
}

struct BadCase {
    const char* name;
    glm::vec2 size;
};

class BadSizes : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSizes, LogOnceTakeNoPartAndRecover) {
    LogCapture cap;
    mover("runner", {0, 0, 0});
    Object& bad = w.createObject("bad");
    auto& c = bad.add<BoxCollider>(GetParam().size);
    bad.add<Listener>(heard);
    step(5);
    int errors = 0;
    for (const LogLine& l : cap.lines())
        if (l.level == LogLevel::Error && l.text.find("box collider on \"bad\"") != std::string::npos) ++errors;
    // Five steps over the same bad size give one error, not one per frame.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(take(), Names{});
    EXPECT_FALSE(c.takesPart());
    EXPECT_EQ(namesAt({0, 0}), Names{"runner"});
    // The centre stays at the object's position even for a NaN or infinite size; a NaN in it would
    // fail here, as NaN equals nothing.
    EXPECT_EQ(c.bounds().center(), glm::vec2(0, 0));

    c.setSize({1, 1});
    step();
    EXPECT_EQ(take(), (Names{"runner<bad", "bad<runner"}));
    EXPECT_EQ(namesAt({0, 0}).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Physics, BadSizes,
                         ::testing::Values(BadCase{"Zero", {0, 1}}, BadCase{"Negative", {1, -2}},
                                           BadCase{"NotANumber", {std::nanf(""), 1}},
                                           BadCase{"Infinite", {1, std::numeric_limits<float>::infinity()}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BadSizeAndNonFiniteTransformAreReportedPlainly) {
    LogCapture cap;
    Object& o = w.createObject("coin");
    o.add<BoxCollider>(glm::vec2(0, 1));
    // The size is reported as soon as the collider is added; no step has run yet.
    EXPECT_TRUE(cap.hasError(
        "The box collider on \"coin\" has the size 0 x 1 and offset 0, 0; a box needs a positive, finite width and "
        "height, so it takes no part in physics."));

    Object& lost = still("lost", {std::nanf(""), 0, 0});
    step(3);
    EXPECT_TRUE(cap.hasError(
        "The collider on \"lost\" has a position, rotation or scale that is not a finite number; it takes no part in "
        "physics."));
    EXPECT_FALSE(lost.get<BoxCollider>()->takesPart());
    lost.transform().setPosition({1, 0, 0});
    step();
    EXPECT_EQ(namesAt({1, 0}), Names{"lost"});
}

}  // namespace
}  // namespace physics_test
