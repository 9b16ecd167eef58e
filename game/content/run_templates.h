#pragma once
// The game-play scene's object templates:
//   - the course's segments, "Prefabes/Segments/Segment_0" .. : spikes on the top of the track and
//     on its underside, coins on both sides, experience-point pickups, and spike groups whose
//     hidden spikes the recycling switches on once the course runs faster than 2;
//   - the ten runners, "Prefabes/Marshmellow/CharacterGameplay/Marshmallo_0" .. "_9": one animator
//     controller for all (states "PlayerIdle", "PlayerWalk", "PlayerDead"; bools "IsWalk",
//     "IsDead"), differing only in their art (runner_N_*);
//   - the clouds, "Prefabes/Scenery/Cloud_0" .. "_2".
//
// World units: 100 sprite pixels each. The track's top face is at the upper standing height of
// the runner's holder and its underside at the lower one, so the runner stands on the top and
// hangs mirrored from the bottom. A segment's pieces sit at local x from 0 to its width; the
// course lays the segments out along x.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "game/run/TrackGeometry.h"

namespace engine {
class World;
class AnimatorController;
}  // namespace engine

namespace content {

namespace run {

// The track's heights and tile width, as the run controller flips the runner between them.
constexpr float kTrackTop = TrackGeometry::kTop;
constexpr float kTrackBottom = TrackGeometry::kBottom;
constexpr float kTrackMiddle = TrackGeometry::kMiddle;
constexpr float kTrackTileWidth = TrackGeometry::kTileWidth;

// Colliders, in world units (width, height). Forgiving: a little smaller than the pictures.
constexpr glm::vec2 kRunnerBox{0.5f, 0.8f};   // from the feet up
constexpr glm::vec2 kSpikeBox{0.28f, 0.42f};  // from the base towards the tip
constexpr float kPickupSize = 0.44f;          // coins and experience-point pickups
constexpr float kPickupLift = 0.42f;          // their centre's height over the face they are on

// Sorting orders of the world's pictures.
constexpr int kCloudOrder = -50;
constexpr int kTrackOrder = 0;
constexpr int kPickupOrder = 2;
constexpr int kSpikeOrder = 3;
constexpr int kRunnerOrder = 10;

enum class Side { Top, Bottom };

// One spike: its centre x in the segment, its side, its group (spikes of one group are switched
// on one at a time, in the order listed) and whether it starts hidden.
struct SpikePlan {
    float x;
    Side side;
    int group;
    bool hidden = false;
};
// A coin or an experience-point pickup.
struct PickupPlan {
    float x;
    Side side;
};
struct SegmentPlan {
    const char* name;
    float width;  // the root's box collider: the segment's width for the layout and the recycling
    std::vector<SpikePlan> spikes;
    std::vector<PickupPlan> coins;
    std::vector<PickupPlan> xp;
};

// The segments in course order.
const std::vector<SegmentPlan>& segmentPlans();
std::string segmentTemplatePath(int segment);
std::string runnerTemplatePath(int runner);
constexpr int kCloudKinds = 3;
std::string cloudTemplatePath(int cloud);

// The runners' shared animator controller.
std::shared_ptr<const engine::AnimatorController> runnerController();

// Registers every template above. Sets the pivots of the run's sprites (runners at their feet,
// spikes at their base, the track at its left edge and top face) when the sprite library is filled.
void installRunTemplates(engine::World& world);

}  // namespace run
}  // namespace content
