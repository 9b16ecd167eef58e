#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/world.h"

using namespace engine;

namespace {
::testing::AssertionResult near(glm::vec3 a, glm::vec3 b) {
    if (glm::all(glm::epsilonEqual(a, b, 1e-4f))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
}  // namespace

TEST(Transform, MirroredHolderAndWorldCoordinates) {
    World w;
    Object& holder = w.createObject("holder");
    Object& runner = w.createObject("runner", &holder);
    holder.transform().setPosition({5, 0.23f, 0});
    runner.transform().setLocalPosition({0, 0.5f, 0});
    EXPECT_TRUE(near(runner.transform().position(), {5, 0.73f, 0}));

    // Flip: scale (1, -1, 0), y moved keeping x and z.
    holder.transform().setLocalScale({1, -1, 0});
    holder.transform().setPositionY(-0.61f);
    EXPECT_TRUE(near(holder.transform().position(), {5, -0.61f, 0}));
    EXPECT_TRUE(near(runner.transform().position(), {5, -1.11f, 0}));
    EXPECT_TRUE(near(runner.transform().lossyScale(), {1, -1, 0}));

    // Setting a world position under a zero-scaled parent neither crashes nor produces NaN.
    runner.transform().setPosition({7, 1, 0});
    EXPECT_FALSE(glm::any(glm::isnan(runner.transform().localPosition())));
    EXPECT_TRUE(near(runner.transform().position(), {7, 1, 0}));
}

TEST(Transform, RotationAboutYAndReparenting) {
    World w;
    Object& a = w.createObject("a");
    Object& b = w.createObject("b");
    a.transform().setPosition({2, 0, 0});
    a.transform().setLocalEulerAngles({0, 0, 90});
    b.transform().setPosition({2, 1, 0});
    b.transform().setParent(&a.transform(), true);  // keeps the world pose
    EXPECT_TRUE(near(b.transform().position(), {2, 1, 0}));
    EXPECT_TRUE(near(b.transform().localPosition(), {1, 0, 0}));
    EXPECT_NEAR(b.transform().eulerAngles().z, 0.0f, 1e-3f);

    b.transform().setParent(nullptr, false);  // keeps the local values
    EXPECT_TRUE(near(b.transform().position(), {1, 0, 0}));

    Object& c = w.createObject("c");
    c.transform().setLocalEulerAngles({0, 90, 0});
    // A turn about y squashes x: a point on local x lands on world -z.
    EXPECT_TRUE(near(c.transform().transformPoint({1, 0, 0}), {0, 0, -1}));
    EXPECT_TRUE(near(c.transform().inverseTransformPoint({0, 0, -1}), {1, 0, 0}));
}
