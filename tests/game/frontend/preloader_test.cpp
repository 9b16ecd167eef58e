// The preloader's clock: the fade group against the application's time and the load of the home
// screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/frontend/Proloder.h"
#include "tests/support/game_statics.h"

namespace {

// Scene 0 holds the preloader with its fade group and scene 1 just counts its loads, so a rising
// homeLoads is the sign that home was reached.
class PreloaderTest : public ::testing::Test {
protected:
    PreloaderTest() {
        test_support::resetGameStatics();
        // The cap on frame time lies above the 0.25 s steps, so each step counts in full.
        w.time().maxDeltaTime = 1.0f;
        w.addScene(0, "Preloader", [this](engine::World& world) {
            engine::Object& o = world.createObject("Preloader");
            group = &world.createObject("Fade", &o).add<engine::CanvasGroup>();
            // The odd start value shows that the clock decides the opacity: the first frame must
            // give 0.75, not something derived from 0.3.
            group->setAlpha(0.3f);
            o.add<Proloder>();
        });
        w.addScene(1, "Home", [this](engine::World&) { ++homeLoads; });
    }
    // Steps until the home screen has loaded (at most `limit` frames); returns the frame count.
    int framesUntilHome(float dt, int limit = 100) {
        for (int frame = 1; frame <= limit; ++frame) {
            w.frame(dt);
            // Read before endFrame, so this is what the frame's own update left; -99 stands for a
            // group that is absent or gone.
            alphas.push_back(group ? group->alpha() : -99.0f);
            w.endFrame();
            if (homeLoads > 0) return frame;
        }
        return -1;
    }

    engine::LogCapture log;
    engine::World w;
    engine::Ref<engine::CanvasGroup> group;
    std::vector<float> alphas;  // after each frame's update
    int homeLoads = 0;
};

TEST_F(PreloaderTest, TheHomeScreenLoadsAtTheFirstFrameAtOrAfterThreeSeconds) {
    struct Case {
        float dt;
        int frame;
    };
    // The third second is reached exactly by 12 * 0.25 = 3.0 but overshot by the others: 4 * 0.625
    // = 2.5 is too early and 5 * 0.625 = 3.125 is enough; likewise 2.8 and 3.5 for 0.7.
    for (const Case c : {Case{0.25f, 12}, Case{0.625f, 5}, Case{0.7f, 5}}) {
        SCOPED_TRACE(c.dt);
        // A new world per case starts the clock at zero again; a shared one would carry over the
        // seconds of the case before.
        engine::World fresh;
        fresh.time().maxDeltaTime = 1.0f;
        int loads = 0;
        fresh.addScene(0, "Preloader", [&](engine::World& world) {
            world.createObject("Fade").add<engine::CanvasGroup>();
            world.createObject("Preloader").add<Proloder>();
        });
        fresh.addScene(1, "Home", [&](engine::World&) { ++loads; });
        fresh.loadScene(0);
        int frame = 0;
        while (loads == 0 && frame < 100) {
            ++frame;
            fresh.step(c.dt);
        }
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(loads, 1);
    }
}

TEST_F(PreloaderTest, TheGroupClearsInTheFirstSecondHoldsAndDarkensInTheThird) {
    w.loadScene(0);
    EXPECT_EQ(framesUntilHome(0.25f), 12);
    // Before t = 2 the values follow 1 - t and run below zero unclamped, as 1 - 1.75 = -0.75;
    // after it they follow t - 2, so t = 2.25 gives 0.25.
    const std::vector<float> expected = {0.75f,  0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -0.75f,
                                         -0.75f,  // t = 2: neither step changes it
                                         0.25f,  0.5f, 0.75f, 1.0f};
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(alphas[i], expected[i]) << "frame " << i + 1;
    EXPECT_EQ(homeLoads, 1);
}

TEST_F(PreloaderTest, LoadingThePreloaderAgainLaterGoesHomeAtTheFirstFrame) {
    w.loadScene(0);
    framesUntilHome(0.25f);
    for (int i = 0; i < 20; ++i) w.step(0.25f);  // ten seconds at home
    // Left at 1, the counter would make framesUntilHome return 1 whatever the preloader did.
    homeLoads = 0;
    alphas.clear();
    w.loadScene(0);  // built at the start of the next frame
    EXPECT_EQ(framesUntilHome(0.25f), 1);
    EXPECT_GE(alphas[0], 1.0f);
}

TEST_F(PreloaderTest, WithoutAFadeGroupTheHomeScreenStillLoads) {
    // Registering index 0 again takes the place of the fixture's scene, so group stays empty.
    w.addScene(0, "Preloader", [](engine::World& world) { world.createObject("Preloader").add<Proloder>(); });
    w.loadScene(0);
    EXPECT_EQ(framesUntilHome(0.25f), 12);
    EXPECT_TRUE(
        log.hasError("The preloader found no fade group in the scene; it loads the home screen without a fade."));
}

}  // namespace
