// The menu's two scene actions and the count of play actions.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "game/frontend/ManuContoller.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"
#include "tests/support/game_statics.h"

namespace {

class MenuActionsTest : public ::testing::Test {
protected:
    MenuActionsTest() {
        test_support::resetGameStatics();
        // Both scenes are empty and just note their index, which gives the order of loads.
        for (int index : {1, 2})
            w.addScene(index, "Scene" + std::to_string(index),
                       [this, index](engine::World&) { loaded.push_back(index); });
        engine::Object& o = w.createObject("Menu");
        // The menu has to outlive the scene loads it causes, or the menu pointer would dangle
        // after the first step.
        o.setKeepAlive();
        menu = &o.add<ManuContoller>();
    }
    // Both flags are raised before each action, so that finding them false afterwards proves the
    // action cleared them.
    void setFlags() { Obstical::tabToStart = Collectoranddestroyer::isGameOver = true; }

    engine::World w;
    ManuContoller* menu = nullptr;
    std::vector<int> loaded;
};

TEST_F(MenuActionsTest, PlayAndHomeLoadTheirScenesClearTheFlagsAndOnlyPlayCounts) {
    EXPECT_FALSE(Obstical::tabToStart);  // at start
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);

    for (int run = 1; run <= 3; ++run) {
        setFlags();
        menu->Playbuttonfunc();
        EXPECT_FALSE(Obstical::tabToStart);
        EXPECT_FALSE(Collectoranddestroyer::isGameOver);
        EXPECT_EQ(ManuContoller::intertialAdsCounter, run);
        // The requested scene is built during a step; without one here, loaded would not gain its
        // entry for this run.
        w.step(0.1f);
    }
    setFlags();
    menu->HomeBtnFunc();
    w.step(0.1f);
    EXPECT_FALSE(Obstical::tabToStart);
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 3);
    // Play leads to scene 2 and home to scene 1; home leaves the counter at 3.
    EXPECT_EQ(loaded, (std::vector<int>{2, 2, 2, 1}));
}

}  // namespace
