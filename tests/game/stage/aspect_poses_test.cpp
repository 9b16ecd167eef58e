/*
 * Checks that registered objects switch between two poses as the screen changes shape, the first
 * pose for a wide screen and the second for an upright one. Each round sets the screen size, steps
 * the world once and reads the positions and scales back.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect.h"
#include "game/stage/AspectPoses.h"

namespace {

TEST(AspectPoses, EachObjectTakesThePoseOfTheScreensShapeAndFollowsItsTurns) {
    engine::World w;
    engine::RenderSystem::of(w).setScreenSize(1280, 720);
    engine::Object& root = w.createObject("Root");
    engine::Object& plain = w.createObject("Plain", &root);
    // The poses give only x and y, so this depth of 3 must survive each switch.
    plain.transform().setLocalPosition({0, 0, 3});
    plain.transform().setLocalScale({2, 4, 1});  // built scale: the poses scale it
    engine::Object& panel = w.createObject("Panel", &root);
    auto& rect = panel.add<engine::UIRect>();
    auto& poses = root.add<AspectPoses>();
    poses.add(plain, {{-200, 10}, 1.0f}, {{0, 300}, 1.5f});
    poses.add(panel, {{300, 0}, 1.0f}, {{0, -400}, 2.0f});
    w.step(0.02f);
    EXPECT_EQ(plain.transform().localPosition(), glm::vec3(-200, 10, 3));
    EXPECT_EQ(plain.transform().localScale(), glm::vec3(2, 4, 1));
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(300, 0));

    engine::RenderSystem::of(w).setScreenSize(1080, 1920);
    w.step(0.02f);
    EXPECT_EQ(plain.transform().localPosition(), glm::vec3(0, 300, 3));
    EXPECT_EQ(plain.transform().localScale(), glm::vec3(3, 6, 1.5f));
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(0, -400));
    EXPECT_EQ(panel.transform().localScale(), glm::vec3(2.0f));

    engine::RenderSystem::of(w).setScreenSize(2400, 1080);
    w.step(0.02f);
    // Going back gives exactly the built scale, so pose scales do not pile up: 1.0 times the
    // upright (3, 6, 1.5) would have left that unchanged.
    EXPECT_EQ(plain.transform().localScale(), glm::vec3(2, 4, 1));
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(300, 0));
}

}  // namespace
