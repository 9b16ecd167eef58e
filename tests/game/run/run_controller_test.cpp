/*
 * Drives the run controller through touches, death, scoring and the choice of runner, and reads
 * the results from the holder's transform, the animator flags, the labels and the log. Most tests
 * build a scene, step one frame so that the runner exists, and then send touches through the
 * world's input, where a press or a release also runs one frame. The "started" and "over" flags
 * are static and shared by the course, the controller and the catchers, so they outlast a
 * destroyed controller. Timing checks count frames of 0.125 s.
 */
#include "tests/game/run/run_fixture.h"

namespace run_test {
namespace {

using engine::LogCapture;

// The side shows in the sign of y. The z of 0 is part of what a flip writes, and the comparison
// covers all three components.
constexpr glm::vec3 kUpperScale{1.0f, 1.0f, 0.0f};
constexpr glm::vec3 kLowerScale{1.0f, -1.0f, 0.0f};

// The trace names the calling step, since a failure would otherwise point only at the lines in
// here.
void expectSide(engine::Object& holder, float y, glm::vec3 scale, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FLOAT_EQ(holder.transform().position().y, y);
    EXPECT_EQ(holder.transform().localScale(), scale);
}

// The course and the controller read the same touch; which of them is updated first must not
// matter (true: the course is created, and so updated, first).
class FlipTest : public RunTest, public ::testing::WithParamInterface<bool> {
protected:
    GameController& build() {
        GameController* gc = nullptr;
        if (GetParam()) {
            makeCourse();
            gc = &makeController();
        } else {
            gc = &makeController();
            makeCourse();
        }
        // One frame before any touch, so that the runner and its animator are there when a test
        // reads them.
        step();
        return *gc;
    }
};

TEST_P(FlipTest, FirstTouchStartsTheRunAndEachLaterTouchFlipsOnce) {
    GameController& gc = build();
    engine::Object& holder = *gc.playerParent;
    const glm::vec3 sceneScale = holder.transform().localScale();

    press();
    // With the frame inside press(), the touch is down for four frames and must still count once.
    step(3);  // held
    EXPECT_TRUE(Obstical::tabToStart);
    expectSide(holder, GameController::kUpperY, sceneScale, "the starting touch does not flip");
    EXPECT_TRUE(gc.anim->getBool("IsWalk"));

    // Without a release the next press would not be a new touch.
    release();
    press();
    step(3);
    expectSide(holder, GameController::kLowerY, kLowerScale, "second touch, held: one flip down");
    EXPECT_TRUE(gc.switchDirection);

    release();
    press();
    expectSide(holder, GameController::kUpperY, kUpperScale, "third touch: back up");
    EXPECT_FALSE(gc.switchDirection);
}

TEST_P(FlipTest, DeathOnTheLowerSideUnmirrorsInPlaceAndLaterTouchesDoNothing) {
    GameController& gc = build();
    engine::Object& holder = *gc.playerParent;
    tap();
    // The first tap only starts the run; it takes the second to reach the lower side.
    tap();
    ASSERT_TRUE(gc.switchDirection);

    gc.PlayerDied();
    EXPECT_TRUE(Collectoranddestroyer::isGameOver);
    EXPECT_FALSE(Obstical::tabToStart);
    EXPECT_EQ(gc.index, 0);
    expectSide(holder, GameController::kLowerY, kUpperScale, "dead: scale restored, y kept");
    EXPECT_TRUE(gc.anim->getBool("IsDead"));

    tap();
    EXPECT_TRUE(Obstical::tabToStart);               // a touch still sets it ...
    EXPECT_TRUE(Collectoranddestroyer::isGameOver);  // ... but the run stays over
    expectSide(holder, GameController::kLowerY, kUpperScale, "no flip after death");
}

// The names replace the plain indexes 0 and 1 in the test output.
INSTANTIATE_TEST_SUITE_P(UpdateOrder, FlipTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CourseFirst" : "ControllerFirst"; });

TEST_F(RunTest, ScoreTicksOncePerSecondOfRunningOnly) {
    makeCourse();
    GameController& gc = makeController();
    // 2.5 s of waiting would already give two points if the timer ran before the start.
    step(20);  // waiting
    EXPECT_EQ(gc.scoreCount, 0);

    press();  // first running frame: 1 - 0.125 left
    step(7);  // 1 - 8 * 0.125 = 0, not below 0
    EXPECT_EQ(gc.scoreCount, 0);
    // The ninth running frame takes the timer to -0.125, below 0, so the point is given and the
    // timer starts again from 1. At this frame rate a point therefore takes 1.125 s.
    step();
    EXPECT_EQ(text(gc.scoreTxt), "1");
    step(8);  // the remainder was dropped: the next point needs nine frames again
    EXPECT_EQ(text(gc.scoreTxt), "1");
    step();
    EXPECT_EQ(text(gc.scoreTxt), "2");

    gc.PlayerDied();
    // 3.75 s, enough for three more points if scoring went on after death.
    step(30);
    EXPECT_EQ(text(gc.scoreTxt), "2");
}

TEST_F(RunTest, DeathSequenceDestroysTheRunnerAfterOneSecondAndRaisesTheEventOnce) {
    makeCourse();
    GameController& gc = makeController();
    step();
    int raised = 0;
    GameController::PlayerDeadDelegateEvent.add([&] { ++raised; });
    // A reference of the test's own, which turns false once the runner is destroyed, whatever the
    // controller does with its field.
    engine::Ref<engine::Object> runner = gc.currentPlayer;

    LogCapture cap;
    gc.PlayerDied();
    // Seven frames, one short of the full second; the single step after it is the eighth and ends
    // the wait.
    stepSeconds(0.875f);
    EXPECT_TRUE(runner);
    EXPECT_EQ(raised, 0);
    step();
    EXPECT_FALSE(runner);
    EXPECT_FALSE(gc.anim);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(cap.hasError("The runner to destroy is already gone."));
}

// The shop sells runners 0-9: each gets its own runner under the holder.
class SpawnTest : public RunTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpawnTest, ChosenRunnerIsCreatedUnderTheHolder) {
    // Saved before the controller is created, because the runner is picked when the controller
    // starts.
    GameData::gameInfo->savedSelectedPlayer(GetParam());
    GameController& gc = makeController();
    step();
    ASSERT_TRUE(gc.currentPlayer);
    EXPECT_EQ(gc.currentPlayer->name(), "Runner" + std::to_string(GetParam()));
    EXPECT_EQ(gc.currentPlayer->parent(), gc.playerParent.get());
    EXPECT_EQ(gc.currentPlayer->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(gc.anim);
}

// A sample of the ten: both ends and three between.
INSTANTIATE_TEST_SUITE_P(EveryShopRunner, SpawnTest, ::testing::Values(0, 2, 3, 6, 9));

TEST_F(RunTest, RunnerWithoutTemplateIsLoggedAndTheSceneGoesOn) {
    struct Case {
        int avatar;
        const char* error;
    };
    // The two numbers just outside the shop's range, one past its end and one before its start.
    const Case cases[] = {
        {10, "There is no runner for avatar 10."},
        {-1, "There is no runner for avatar -1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avatar);
        GameData::gameInfo->savedSelectedPlayer(c.avatar);
        // A new capture for each case, so a line logged in the first cannot satisfy the second.
        LogCapture cap;
        GameController& gc = makeController();
        step();
        EXPECT_TRUE(cap.hasError(c.error));
        EXPECT_FALSE(gc.currentPlayer);
        // A touch and a death with no runner must both pass, and the death sequence must still run
        // to its end, where it logs the missing runner.
        tap();
        gc.PlayerDied();
        stepSeconds(1.5f);
        EXPECT_TRUE(cap.hasError("The runner to destroy is already gone."));
        gc.object().destroy();
        step();
        // Static flags survive the destroyed controller; left set, they would make the next case
        // begin with its run already over.
        Obstical::tabToStart = Collectoranddestroyer::isGameOver = false;
    }
}

TEST_F(RunTest, AnIndexWhoseTemplateIsMissingGivesNoRunner) {
    // Must be set before makeController(), which registers the templates on its first call only.
    // Number 4 is within range, so here it is the template lookup that fails and not the range
    // check.
    missingRunner = 4;
    GameData::gameInfo->savedSelectedPlayer(4);
    LogCapture cap;
    GameController& gc = makeController();
    step();
    EXPECT_TRUE(cap.hasError("No object template at \"Prefabes/Marshmellow/CharacterGameplay/Marshmallo_4\"."));
    EXPECT_FALSE(gc.currentPlayer);
    EXPECT_FALSE(gc.anim);
}

}  // namespace
}  // namespace run_test
