// The course can be run: the game's own segments as the scene lays them out and as the catcher
// recycles them, hidden spikes included; and the check itself finds what makes a course
// impassable, in templates that are fine alone but not where the layout puts them together.
#include "game/content/course_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "game/content/run_templates.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/Obstical.h"
#include "game/run/Pipe.h"
#include "tests/support/program_world.h"

namespace {

using content::CoursePickup;
using content::CourseRules;
using content::CourseSpike;
using content::CourseView;
using content::run::Side;

std::string joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += f + "\n";
    return s;
}

// The segment the catcher meets next: the one whose box (just after its pieces) comes first.
engine::Object* nextToRecycle(const Obstical& course) {
    engine::Object* next = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& ref : course.spikes)
        if (engine::Object* s = ref.get()) {
            const float boxStart = s->get<engine::BoxCollider>()->bounds().min.x;
            if (boxStart < best) best = boxStart;
            if (boxStart == best) next = s;
        }
    return next;
}

float startOf(const engine::Object& segment) { return segment.transform().position().x; }
float endOf(const engine::Object& segment) { return startOf(segment) + Obstical::SegmentWidth(segment); }

TEST(CourseCheck, TheGamesCourseCanBeRunAsLaidOutAndThroughTwoRoundsOfRecycling) {
    test_support::ProgramWorld p;
    p.w.loadScene(content::kGamePlayScene);
    p.frames(2);
    Obstical* course = Obstical::instance.get();
    ASSERT_TRUE(course);
    const size_t n = content::run::segmentPlans().size();
    ASSERT_GE(n, 6u);
    ASSERT_EQ(course->spikes.size(), n);

    CourseRules rules;
    rules.runnerStartX = p.w.find("PlayerHolder")->transform().position().x;
    CourseView view;
    content::readCourse(*course, view);
    EXPECT_EQ(joined(content::courseFaults(view, rules)), "") << "as laid out";
    // The layout's arithmetic: the second segment starts 2 units before the first one ends.
    const engine::Object& first = *course->spikes[0];
    const engine::Object& second = *course->spikes[1];
    EXPECT_FLOAT_EQ(endOf(first) - startOf(second), 2.0f);

    // The catcher's order, twice round; a 2-unit gap opens before the first segment each time.
    rules.startRoom = 0.0f;
    rules.runnerStartX = -std::numeric_limits<float>::max() / 4;
    const engine::Object& last = *course->spikes[n - 1];
    std::vector<float> laidOut;
    float rowLength = 0.0f;
    for (const auto& ref : course->spikes) {
        laidOut.push_back(startOf(*ref));
        rowLength += Obstical::SegmentWidth(*ref);
    }
    for (size_t k = 0; k < 2 * n; ++k) {
        engine::Object* segment = nextToRecycle(*course);
        ASSERT_TRUE(segment);
        course->ResetPlatformPosAfterDisable(segment);
        content::readCourse(*course, view);
        EXPECT_EQ(joined(content::courseFaults(view, rules)), "") << "after recycling " << segment->name();
        if (segment == &first) {
            EXPECT_FLOAT_EQ(startOf(first) - endOf(last), 2.0f);
        }
    }
    // Every segment went round twice: the row has moved on by twice its length, laid out as before.
    for (size_t k = 0; k < n; ++k)
        EXPECT_NEAR(startOf(*course->spikes[k]), laidOut[k] + 2.0f * rowLength, 1e-3f) << course->spikes[k]->name();
}

// Two spikes, or a spike and a coin, at given centres (collider widths of the game's spikes and
// coins).
CourseSpike spike(float x, Side side) {
    const float h = content::run::kSpikeBox.x * 0.5f;
    return {x - h, x + h, side, true, "Spike"};
}
CoursePickup coin(float x, Side side) {
    const float h = content::run::kPickupSize * 0.5f;
    return {x - h, x + h, side, true, "Coin"};
}

struct Case {
    const char* what;
    std::vector<CourseSpike> spikes;
    std::vector<CoursePickup> coins;
    const char* fault;  // a part of the one fault expected, or "" for none
};

TEST(CourseCheck, FindsWhatBlocksTheRunner) {
    const CourseRules rules;  // runner 0.5 wide, a flip at 6.5 takes 0.3 s: 2.45 between colliders
    const float need = rules.runnerWidth + rules.topSpeed * rules.flipTime + content::run::kSpikeBox.x;
    const Side T = Side::Top, B = Side::Bottom;
    const std::vector<Case> cases = {
        {"opposite spikes, far apart", {spike(10, T), spike(10 + need + 0.01f, B)}, {}, ""},
        {"opposite spikes, room for the runner but not for a flip", {spike(10, T), spike(11.2f, B)}, {}, "needs 2.45"},
        {"a spike on the top over one on the underside", {spike(10, T), spike(10.3f, B)}, {}, "less than the runner"},
        {"a double spike on one side", {spike(10, T), spike(10.5f, T)}, {}, ""},
        {"spikes drawn over each other", {spike(10, B), spike(10.3f, B)}, {}, "overlap on the underside"},
        {"a spike at the runner's start", {spike(1.5f, T)}, {}, "too close to the runner's start"},
        {"a coin on the safe side of a spike", {spike(10, T)}, {coin(10, B)}, ""},
        {"a coin taken only by dying", {spike(10, T)}, {coin(10.3f, T)}, "only be taken by running into"},
        {"coins drawn over each other", {}, {coin(6, T), coin(6.2f, T)}, "overlap on the top"},
        {"coins one over the other on two sides", {}, {coin(6, T), coin(6, B)}, ""},
    };
    for (const Case& c : cases) {
        CourseView view{c.spikes, c.coins};
        content::sortView(view);
        const std::vector<std::string> faults = content::courseFaults(view, rules);
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << c.what << ":\n" << joined(faults);
        } else {
            ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << joined(faults);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
        }
    }
}

// A segment of width 6 with one spike at local x, on the given side.
engine::Object& testSegment(engine::World& w, const char* name, float x, Side side) {
    engine::Object& root = w.createObject(name);
    root.setTag("Obsticals");
    root.add<engine::BoxCollider>(glm::vec2(6.0f, 1.0f), glm::vec2(9.0f, 0.0f));
    engine::Object& s = w.createObject("Spike", &root);
    s.transform().setLocalPosition({x, side == Side::Top ? content::run::kTrackTop : content::run::kTrackBottom, 0});
    s.transform().setLocalScale({1.0f, side == Side::Top ? 1.0f : -1.0f, 1.0f});
    s.add<engine::BoxCollider>(content::run::kSpikeBox, glm::vec2(0.0f, content::run::kSpikeBox.y * 0.5f));
    s.add<Pipe>();
    root.add<Obstcialsmove>().platform.push_back({{&s}});
    return root;
}

TEST(CourseCheck, JudgesTheSegmentsWhereTheLayoutPutsThem) {
    // Each is fine alone (its spike 1.5 from its ends), but the second one starts 2 units before
    // the first one ends: their spikes, on opposite sides, come 1 unit apart.
    engine::World w;
    engine::PhysicsSystem::of(w);
    w.registerTemplate("Test/Tail",
                       [](engine::World& wl) -> engine::Object& { return testSegment(wl, "Tail", 4.5f, Side::Top); });
    w.registerTemplate(
        "Test/Head", [](engine::World& wl) -> engine::Object& { return testSegment(wl, "Head", 1.5f, Side::Bottom); });
    Obstical::instance = nullptr;
    Obstical* course = nullptr;
    {
        engine::BuildScope scope(w);
        course = &w.createObject("Course").add<Obstical>();
        course->spikesPrefabs = {w.findTemplate("Test/Tail"), w.findTemplate("Test/Head")};
    }
    w.step(0.1f);
    ASSERT_EQ(course->spikes.size(), 2u);

    CourseRules rules;
    rules.runnerStartX = -10.0f;
    CourseView view;
    content::readCourse(*course, view);
    const std::vector<std::string> faults = content::courseFaults(view, rules);
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_NE(faults[0].find("Tail/Spike at x 6.50 on the top and Head/Spike at x 7.50 on the underside"),
              std::string::npos)
        << faults[0];

    // Recycled, the first one follows the second with a gap of 2: room enough.
    course->ResetPlatformPosAfterDisable(course->spikes[0].get());
    content::readCourse(*course, view);
    EXPECT_EQ(joined(content::courseFaults(view, rules)), "");
}

}  // namespace
