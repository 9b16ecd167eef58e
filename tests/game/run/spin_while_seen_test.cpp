#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/run/MikeBlinking.h"
#include "game/run/Rotate.h"
#include "game/run/SpinWhileSeen.h"

namespace {

// A segment 10 units wide with two turning coins and an XP pickup, and the main camera seeing 6.4
// units either side.
struct SpinWhileSeenTest : ::testing::Test {
    engine::World w;
    engine::Object& cam = w.createObject("Main Camera");
    engine::Object& segment = w.createObject("Segment");
    SpinWhileSeen* spin = nullptr;
    Rotate* coins[2] = {};
    engine::Object& xp = w.createObject("XpPicture", &segment);

    SpinWhileSeenTest() {
        engine::RenderSystem::of(w).setScreenSize(1280, 720);
        cam.setTag("MainCamera");
        cam.add<engine::Camera>().setOrthographicSize(3.6f);
        spin = &segment.add<SpinWhileSeen>();
        spin->width = 10.0f;
        for (Rotate*& r : coins) {
            r = &w.createObject("Coin", &segment).add<Rotate>();
            spin->spins.emplace_back(r);
        }
        spin->xpSpins.emplace_back(&xp.add<MikeBlinking>());
    }
    bool turning() const { return coins[0]->enabled() && coins[1]->enabled(); }
    bool still() const { return !coins[0]->enabled() && !coins[1]->enabled(); }
};

TEST_F(SpinWhileSeenTest, CoinsTurnOnlyWhileTheirSegmentIsWithinAUnitOfTheView) {
    struct Case {
        float segmentX;
        bool turns;
    };
    // The view is x -6.4 .. 6.4; one unit more either side counts as seen.
    const Case cases[] = {{0.0f, true},    {7.3f, true},   {7.5f, false}, {-17.3f, true},
                          {-17.5f, false}, {40.0f, false}, {-3.0f, true}};
    for (const Case& c : cases) {
        segment.transform().setPositionX(c.segmentX);
        w.step(0.02f);
        EXPECT_TRUE(c.turns ? turning() : still()) << "segment at " << c.segmentX;
    }
    // The camera moving on counts the same as the segment moving back.
    segment.transform().setPositionX(20.0f);
    w.step(0.02f);
    EXPECT_TRUE(still());
    cam.transform().setPositionX(15.0f);
    w.step(0.02f);
    EXPECT_TRUE(turning());
}

// The XP pickup stays still off the screen and is back where it would have been had it turned all
// along (a pickup that always turns beside it), so the picture is the same.
TEST_F(SpinWhileSeenTest, AnXpPickupOffTheScreenKeepsItsTimeWithoutTurning) {
    engine::Object& always = w.createObject("Always");
    always.add<MikeBlinking>();
    segment.transform().setPositionX(40.0f);
    w.step(0.02f);
    const glm::quat still = xp.transform().rotation();
    for (int i = 0; i < 100; ++i) w.step(0.02f);
    EXPECT_EQ(xp.transform().rotation(), still);
    segment.transform().setPositionX(0.0f);
    w.step(0.02f);
    EXPECT_EQ(xp.transform().rotation(), always.transform().rotation());
    EXPECT_NE(xp.transform().rotation(), still);
}

}  // namespace
