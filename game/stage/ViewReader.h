#pragma once
// A behaviour that reads the width of the camera's view every frame. It keeps the render system's
// screen, which lives as long as the world; the behaviours that keep things level with the view
// (the camera followers, the track, the sky) build on it.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"

class ViewReader : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> camera;

    // Half the width of what `camera` sees on `screen`.
    static float halfViewWidth(const engine::Camera& camera, const engine::Screen& screen);

protected:
    void awake() override;
    float halfView(const engine::Camera& c) const { return halfViewWidth(c, *screen_); }

private:
    const engine::Screen* screen_ = nullptr;
};
