// The obstacle course: speed schedule, layout, recycling and what recycling puts back.
#include "tests/game/run/run_fixture.h"

namespace run_test {
namespace {

// A segment template: a root of the given width tagged "Obsticals", two coins and two spike groups
// (group 0: one shown spike; group 1: two hidden ones).
std::string addSegment(engine::World& w, float width) {
    // The name uses the whole part of the width, so the segments of one course need different
    // whole widths: 4 and 4.5 would both become Segment_4.
    const std::string path = "Test/Segment_" + std::to_string(static_cast<int>(width));
    // Captures the width by value, since the template is built after this function has returned.
    w.registerTemplate(path, [width](engine::World& world) -> engine::Object& {
        engine::Object& root = world.createObject("Segment" + std::to_string(static_cast<int>(width)));
        root.setTag("Obsticals");
        // Height and depth are not zero, so a layout that overwrote them would be noticed.
        root.transform().setLocalPosition({0.0f, 0.5f, 0.25f});
        root.add<engine::BoxCollider>(glm::vec2(width, 1.0f));
        Obstcialsmove& parts = root.add<Obstcialsmove>();
        for (int i = 0; i < 2; ++i) {
            engine::Object& coin = world.createObject("Coin" + std::to_string(i), &root);
            coin.setTag("Coins");
            parts.coins.emplace_back(&coin);
        }
        Platform shown, hidden;
        shown.spike.emplace_back(&world.createObject("Spike0", &root));
        for (int i = 1; i <= 2; ++i) {
            engine::Object& s = world.createObject("Spike" + std::to_string(i), &root);
            s.setActive(false);
            hidden.spike.emplace_back(&s);
        }
        parts.platform = {shown, hidden};
        return root;
    });
    return path;
}

class CourseTest : public RunTest {
protected:
    // Registers the templates before the course is made from them, then steps once so that the
    // segments are laid out when the test gets the course.
    Obstical& courseOf(std::initializer_list<float> widths) {
        std::vector<engine::Template> templates;
        for (float wdt : widths) templates.push_back(w.findTemplate(addSegment(w, wdt)));
        Obstical& course = makeCourse(std::move(templates));
        step();
        return course;
    }
    static float x(const engine::Ref<engine::Object>& o) { return o->transform().localPosition().x; }
    // Looks at each object's own switch, so a hidden parent does not change the count.
    static int shown(const std::vector<engine::Ref<engine::Object>>& list) {
        int n = 0;
        for (const auto& o : list) n += o->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(CourseTest, SpeedScheduleExcludesBoundariesAndKeepsTheSpeedInItsHoles) {
    struct Case {
        float timerAfterFrame;
        float expected;  // kSentinel: no row holds the time, the speed is left as it was
    };
    // Matches none of the speeds expected below, so finding it afterwards proves that the schedule
    // left the speed alone.
    constexpr float kSentinel = 9.75f;
    const Case cases[] = {
        {0.125f, 1.0f},     {6.0f, kSentinel}, {6.125f, 1.3f},     {12.0f, kSentinel},  {19.875f, 1.9f},
        {20.0f, kSentinel}, {20.125f, 2.1f},   {50.0f, kSentinel}, {52.0f, kSentinel},  {55.0f, 3.9f},
        {65.0f, 6.5f},      {71.0f, 4.3f},     {119.875f, 6.1f},   {120.0f, kSentinel}, {130.0f, kSentinel},
    };
    Obstical& course = makeCourse();
    step();
    // The timer advances only during a run, so the run has to start before the cases.
    press();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timerAfterFrame);
        // One frame short, so that the next step lands on the wanted time. At 6 seconds neither
        // neighbouring row applies, while 6.125 already gives 1.3.
        course.timer = c.timerAfterFrame - kDt;
        course.cameraMoveSpeed = kSentinel;
        step();
        EXPECT_FLOAT_EQ(course.timer, c.timerAfterFrame);
        EXPECT_FLOAT_EQ(course.cameraMoveSpeed, c.expected);
    }
}

TEST_F(CourseTest, TouchesWhileTheSceneSettlesStartNothingAndAHoldCountsOnceLetGo) {
    Obstical& course = makeCourse();
    // Set before the first step, so that it covers the scene's first frames.
    course.settleTime = 0.4f;
    step();
    press();  // the second click of a double click on play, held on
    // The hold lasts well past the 0.4 seconds and still starts nothing; only a press made after
    // letting go counts.
    stepSeconds(1.0f);
    EXPECT_FALSE(Obstical::tabToStart);
    release();
    step(2);
    EXPECT_FALSE(Obstical::tabToStart);
    press();
    EXPECT_TRUE(Obstical::tabToStart);
}

TEST_F(CourseTest, CameraScrollsOnlyWhileRunningAndFirstAtTheSceneSpeed) {
    Obstical& course = makeCourse();
    // Differs from the first scheduled speed of 1.0, so the two can be told apart in the distance
    // moved.
    course.cameraMoveSpeed = 0.5f;
    engine::Transform& cam = course.mainCamera->transform();
    step(5);
    EXPECT_FLOAT_EQ(cam.position().x, 0.0f);  // waiting

    press();
    EXPECT_FLOAT_EQ(cam.position().x, 0.5f * kDt);  // moved before the schedule applied 1.0
    EXPECT_FLOAT_EQ(course.cameraMoveSpeed, 1.0f);
    step();
    // The first frame moved 0.5 * kDt and this one 1.0 * kDt, 1.5 * kDt together.
    EXPECT_FLOAT_EQ(cam.position().x, 1.5f * kDt);

    // After death a touch still sets tabToStart, so it is isGameOver that must hold the camera and
    // the timer.
    Collectoranddestroyer::isGameOver = true;
    Obstical::tabToStart = false;
    const float timer = course.timer;
    press();  // a touch after death
    step(3);
    EXPECT_TRUE(Obstical::tabToStart);
    EXPECT_FLOAT_EQ(cam.position().x, 1.5f * kDt);
    EXPECT_FLOAT_EQ(course.timer, timer);
}

TEST_F(CourseTest, TapToStartTextHidesAThirdOfASecondAfterTheFirstTouch) {
    Obstical& course = makeCourse();
    step();
    engine::Object& textObject = course.tabToStartText->object();
    // Steps by hand to choose the frame lengths: the text is still there after 0.1 + 0.15 = 0.25
    // seconds and gone at 0.4, although the pointer was released in between.
    w.input().pointerPress({1, 1});
    w.step(0.1f);
    w.input().pointerRelease({1, 1});
    w.step(0.15f);
    EXPECT_TRUE(textObject.activeSelf());
    w.step(0.15f);
    EXPECT_FALSE(textObject.activeSelf());
}

TEST_F(CourseTest, SegmentsLieInARowAndARecycledOneMovesByTheRowLength) {
    Obstical& course = courseOf({4, 5, 6});
    ASSERT_EQ(course.spikes.size(), 3u);
    // The first segment lies at half its width, 4 / 2. Each later one lies at the sum of the
    // widths before it: 4, then 4 + 5 = 9.
    EXPECT_FLOAT_EQ(x(course.spikes[0]), 2.0f);
    EXPECT_FLOAT_EQ(x(course.spikes[1]), 4.0f);  // segment 0's width, counted from 0
    EXPECT_FLOAT_EQ(x(course.spikes[2]), 9.0f);
    EXPECT_FLOAT_EQ(course.spikes[2]->transform().localPosition().y, 0.5f);  // own y and z kept
    EXPECT_FLOAT_EQ(course.spikes[2]->transform().localPosition().z, 0.25f);
    EXPECT_EQ(course.spikes[0]->parent(), &course.object());

    // Moves the segment by the widths of the other shown segments plus its own, so it lands behind
    // the row.
    course.ResetPlatformPosAfterDisable(course.spikes[0].get());
    EXPECT_FLOAT_EQ(x(course.spikes[0]), 17.0f);  // 2 + (5 + 6) + 4

    course.spikes[2]->setActive(false);  // hidden segments do not count
    // With segment 2 hidden, only segment 0's width of 4 and its own 5 are added: 4 + 9 = 13.
    course.ResetPlatformPosAfterDisable(course.spikes[1].get());
    EXPECT_FLOAT_EQ(x(course.spikes[1]), 4.0f + 4.0f + 5.0f);

    course.ResetPlatformPosAfterDisable(nullptr);  // nothing happens
}

TEST_F(CourseTest, CoinsAndSpikesComeBackOnlyAboveSpeedTwo) {
    Obstical& course = courseOf({4, 5});
    engine::Object& segment = *course.spikes[0];
    const Obstcialsmove& parts = *segment.get<Obstcialsmove>();
    for (const auto& c : parts.coins) c->setActive(false);  // picked up

    // 2.0 itself is still too slow; the speed must be above it.
    for (float slow : {1.9f, 2.0f}) {
        course.cameraMoveSpeed = slow;
        course.ResetPlatformPosAfterDisable(&segment);
        EXPECT_EQ(shown(parts.coins), 0) << slow;
        EXPECT_EQ(shown(parts.platform[1].spike), 0) << slow;
    }

    course.cameraMoveSpeed = 2.1f;
    course.ResetPlatformPosAfterDisable(&segment);
    EXPECT_EQ(shown(parts.coins), 2);
    EXPECT_EQ(shown(parts.platform[0].spike), 1);  // nothing left to add there
    // Coins all return at once, but each recycling shows only one more hidden spike per group, so
    // the second needs another pass.
    EXPECT_TRUE(parts.platform[1].spike[0]->activeSelf());
    EXPECT_FALSE(parts.platform[1].spike[1]->activeSelf());

    course.ResetPlatformPosAfterDisable(&segment);
    EXPECT_TRUE(parts.platform[1].spike[1]->activeSelf());
}

TEST_F(CourseTest, CatcherRecyclesSegmentsAndIgnoresXpPickups) {
    Obstical& course = courseOf({4, 5});
    Collectoranddestroyer& catcher = makeCatcher(nullptr);
    engine::Object& xp = makeCatcher(nullptr, "Mike").object();
    step();

    // Calls the trigger handler directly, so the test does not depend on objects really touching.
    catcher.onTriggerEnter(colliderOf(*course.spikes[0]));
    EXPECT_FLOAT_EQ(x(course.spikes[0]), 2.0f + 5.0f + 4.0f);
    catcher.onTriggerEnter(colliderOf(xp));
    // Still at 11 after the pickup, and the other segment has not moved either, so a pickup
    // recycles nothing.
    EXPECT_FLOAT_EQ(x(course.spikes[0]), 11.0f);
    EXPECT_FLOAT_EQ(x(course.spikes[1]), 4.0f);
}

}  // namespace
}  // namespace run_test
