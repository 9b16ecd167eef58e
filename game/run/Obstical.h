#pragma once
// The obstacle course: lays the segments out in a row before the first frame, starts the run on
// a touch, scrolls the camera while running at a speed that steps up on a fixed time table, and
// moves each segment the catcher reports to the far end of the row (with its coins and one more
// spike per group back once the speed is above 2). The segments stay put otherwise; the camera
// does the scrolling.
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

class Obstical : public engine::Behaviour {
public:
    // The first live course; the catcher reaches the course through it.
    static engine::Ref<Obstical> instance;
    // Run-state flag: true once a touch has started the run. Kept across scene loads.
    static inline bool tabToStart = false;

    // Scene settings.
    engine::Ref<engine::Text> tabToStartText;
    std::vector<engine::Template> spikesPrefabs;  // segment templates, in course order
    engine::Ref<engine::Camera> mainCamera;
    float cameraMoveSpeed = 1.0f;  // world units per second
    // Seconds from the scene's start in which touches start nothing, so a tap meant for the screen
    // before (a double click on play) does not skip "tap to start"; a touch held from then on
    // counts once it is let go.
    float settleTime = 0.0f;

    std::vector<engine::Ref<engine::Object>> spikes;  // the segments, in course order
    float timer = 0.0f;                               // seconds of running: the key of the speed schedule
    float spiksOffset = 0.0f;                         // running sum of widths during the layout
    int index = -2;       // layout counter: after each rise, the number of the previous segment
    float offset = 0.0f;  // sum of widths during one recycling

    // The camera speed the schedule gives for a course time, or none in its holes (and from 120 s).
    static std::optional<float> ScheduledSpeed(float courseTime);
    // World width of a segment: its root's box collider (0, with an error, when it has none).
    static float SegmentWidth(const engine::Object& segment);

    void Init();
    void TabToStart();
    void MoveCamera();
    void UpdateSpeed();
    // Moves a segment that passed the catcher to the far end of the row.
    void ResetPlatformPosAfterDisable(engine::Object* segment);
    void TabToStartText(int index);
    engine::Routine TabToStartTextApparence(int index);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    float sceneTime_ = 0.0f;
    bool staleHold_ = false;  // a touch held since the settle time: it counts once let go
};
