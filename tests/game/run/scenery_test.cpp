// The scenery behaviours: clouds, drift, turning, the background choice.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/transform_tweens.h"
#include "game/run/BG_Change.h"
#include "game/run/CloudSpawnner.h"
#include "game/run/MikeBlinking.h"
#include "game/run/Rotate.h"
#include "game/run/cloudmove.h"

namespace {

TEST(Scenery, CloudsWaitHiddenAndAllLeaveTheSpawnerAtTheFirstCall) {
    engine::World w;
    for (int i = 0; i < 3; ++i)
        w.registerTemplate("Test/Cloud" + std::to_string(i), [](engine::World& world) -> engine::Object& {
            engine::Object& c = world.createObject("Cloud");
            // A z unlike the spawner's -1, so the last check can tell which of the two was kept.
            c.transform().setPosition({0.0f, 0.0f, 7.0f});
            return c;
        });
    CloudSpawnner* spawner = nullptr;
    {
        // Holds back the component's start until the block ends, so the cloud list and the times
        // are set by then.
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("Spawner");
        o.transform().setPosition({12.0f, 3.0f, -1.0f});
        spawner = &o.add<CloudSpawnner>();
        for (int i = 0; i < 3; ++i) spawner->cloud.push_back(w.findTemplate("Test/Cloud" + std::to_string(i)));
        spawner->timer = 0.5f;
        spawner->rate = 2.0f;
    }
    for (int i = 0; i < 5; ++i) w.step(0.1f);  // started at 0.1 s: the first call is due at 0.6 s
    ASSERT_EQ(spawner->clouds.size(), 3u);
    for (const auto& c : spawner->clouds) {
        EXPECT_FALSE(c->activeSelf());
        EXPECT_EQ(c->parent(), nullptr);
    }
    // The sixth frame reaches 0.6 s. One call must release all three clouds, with x and y taken
    // from the spawner.
    w.step(0.1f);
    for (const auto& c : spawner->clouds) {
        EXPECT_TRUE(c->activeSelf());
        EXPECT_EQ(c->transform().position(), glm::vec3(12.0f, 3.0f, 7.0f));  // its own z kept
    }
}

TEST(Scenery, CloudDriftsLeftOneUnitPerSecond) {
    engine::World w;
    engine::Object& o = w.createObject("Cloud");
    o.add<cloudmove>();
    // Ten frames of 0.1 s make one second. The sum is not exact in binary, hence the tolerance.
    for (int i = 0; i < 10; ++i) w.step(0.1f);
    EXPECT_NEAR(o.transform().position().x, -1.0f, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-6f);
}

TEST(Scenery, RotateAddsToTheStartingYAngleAndKeepsGrowingPast360) {
    engine::World w;
    engine::Object& o = w.createObject("Coin");
    o.transform().setEulerAngles({10.0f, 20.0f, 30.0f});
    Rotate& r = o.add<Rotate>();
    // One second adds 100 degrees to y: 20 + 100 = 120, while x and z stay as they were.
    for (int i = 0; i < 10; ++i) w.step(0.1f);
    EXPECT_NEAR(r.angle.x, 10.0f, 1e-3f);
    EXPECT_NEAR(r.angle.y, 120.0f, 1e-3f);
    EXPECT_NEAR(r.angle.z, 30.0f, 1e-3f);
    // Read from the transform as well, to show that the component's own total is really applied to
    // the object.
    const glm::vec3 e = o.transform().eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-2f);
    EXPECT_NEAR(e.y, 120.0f, 1e-2f);
    EXPECT_NEAR(e.z, 30.0f, 1e-2f);
    // Four more seconds add 400: 120 + 400 = 520. Only the field is checked, since as a rotation
    // 520 is the same as 160.
    for (int i = 0; i < 40; ++i) w.step(0.1f);
    EXPECT_NEAR(r.angle.y, 520.0f, 1e-2f);
}

TEST(Scenery, TheOnlyBackgroundIsAlwaysShown) {
    engine::World w;
    engine::BuildScope scope(w);
    engine::Object& bg = w.createObject("Background");
    // Hidden at first, so only the component can have made it active.
    bg.setActive(false);
    w.createObject("BG").add<BG_Change>().bgImage = {&bg};
    // The component starts here, after its list was filled; the check must come later.
    scope.end();
    EXPECT_TRUE(bg.activeSelf());
}

TEST(Scenery, XpPickupSpinsOneTurnPerThreeSecondsWithoutEnd) {
    engine::World w;
    engine::Object& o = w.createObject("Mike");
    o.add<MikeBlinking>();
    for (int i = 0; i < 8; ++i) w.step(0.1f);  // 0.8 s of spinning: it moves in its first frame
    // 360 degrees in 3 s is 120 a second, and 0.8 s of that is 96.
    EXPECT_NEAR(o.transform().eulerAngles().y, 96.0f, 0.5f);
    for (int i = 0; i < 30; ++i) w.step(0.1f);  // one more turn
    // The same angle after 3 s more shows a full further turn; a spin that ended after one turn
    // would not be back at 96.
    EXPECT_NEAR(o.transform().eulerAngles().y, 96.0f, 0.5f);

    engine::LogCapture cap;
    // An endless tween does not finish by itself, so it is killed here to reach the message logged
    // at its end.
    engine::TransformTweens::of(w).kill(o.transform());
    EXPECT_TRUE(cap.has("Tween killed or completed"));
}

}  // namespace
