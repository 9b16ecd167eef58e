#pragma once
// Whether the course can be run: read from the live segments (world positions of their spikes,
// coins and pickups, the colliders as the physics sees them), judged for a runner that flips
// between the top and the underside of the track.
//
// Rules, for every pair of spikes on opposite sides (hidden ones included, so the verdict holds
// in every state the recycling can switch them to; fewer spikes never make a course harder):
//   - the gap between their colliders leaves room for the runner and for one flip at the top
//     speed: gap >= runner width + topSpeed * flipTime. A spike on the top and one on the
//     underside within a runner's width of each other would block both sides at once;
//   - no spike closer than startRoom ahead of the runner's start, and none over it.
// And for the pictures: spikes on one side do not overlap each other, coins and pickups do not
// overlap each other, and none of them lies where its side is blocked by a spike (it could only
// be taken by dying).
//
// The bot reads the course the same way (readCourse) to plan its taps.
#include <string>
#include <vector>

#include "game/content/run_templates.h"

class Obstical;

namespace engine {
class Object;
}

namespace content {

struct CourseSpike {
    float minX = 0.0f, maxX = 0.0f;  // the collider's world span
    run::Side side = run::Side::Top;
    bool shown = true;
    std::string where;  // "Segment_Wall/Spike" at x 12.5, for the faults
};
struct CoursePickup {
    float minX = 0.0f, maxX = 0.0f;
    run::Side side = run::Side::Top;
    bool coin = true;  // else an experience-point pickup
    std::string where;
};
struct CourseView {
    std::vector<CourseSpike> spikes;    // by minX
    std::vector<CoursePickup> pickups;  // by minX
};

struct CourseRules {
    float runnerWidth = run::kRunnerBox.x;
    float topSpeed = 6.5f;  // the speed schedule's highest step
    float flipTime = 0.3f;  // seconds between two flips a player can make and a course may ask for
    float runnerStartX = 0.0f;
    float startRoom = 3.0f;  // free track ahead of the runner's start
};

// The segments of the course as they stand now. With `includeHidden` false only the spikes
// that are in play (and coins not taken) count. Reuses the view's storage.
void readCourse(const Obstical& course, CourseView& out, bool includeHidden = true);
// One segment (course order does not matter: the view is sorted).
void readSegment(const engine::Object& segment, CourseView& out, bool includeHidden = true);
void sortView(CourseView& view);

// Faults of the course, one sentence each; empty when it can be run.
std::vector<std::string> courseFaults(const CourseView& view, const CourseRules& rules);

}  // namespace content
