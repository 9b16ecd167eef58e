#pragma once
// Frames the run for every shape of screen, from 21:9 down to a phone held upright: the runner and
// at least the next second and a half of track at the current speed stay in view. Where the view is
// wide enough nothing changes (the camera's own size, the runner at its usual place left of the
// middle); a narrower view first moves the runner towards its left edge, then zooms out. Size and
// place ease to a new speed's framing; the scene's first frame starts framed.
//
// Runs before the camera's followers in a frame, so they read this frame's size and place.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "game/run/Obstical.h"
#include "game/stage/FollowCamera.h"

class RunFraming : public engine::Behaviour {
public:
    // Scene settings.
    engine::Ref<engine::Camera> camera;
    engine::Ref<Obstical> course;      // its speed sets how far ahead must be seen
    engine::Ref<FollowCamera> runner;  // the runner's holder: its offset from the camera's x
    float baseSize = 3.6f;             // the camera's half height where the view is wide enough
    float baseOffset = -3.0f;          // the runner's place from the camera's x where there is room
    float behind = 1.5f;               // world units kept in view behind the runner's middle
    float front = 0.4f;                // the runner's own half width ahead of its middle
    float aheadSeconds = 1.5f;         // track ahead in view, in seconds at the current speed
    float minAhead = 9.0f;             // and never less than what 16:9 shows: fair on every shape
    float easeRate = 2.0f;             // per second: how fast a new framing is reached

    struct Framing {
        float size = 0.0f;    // the camera's orthographic size
        float offset = 0.0f;  // the runner's x from the camera's
    };
    // The framing for a view of this aspect (width / height) at this speed.
    Framing For(float aspect, float speed) const;

protected:
    void start() override;
    void update() override;

private:
    void apply(float blend);
};
