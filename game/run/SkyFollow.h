#pragma once
// Keeps the clouds in the sky: the spawners wait just past the right edge of the view, the clouds
// they launched keep pace with the camera (so they drift slowly across the screen whatever the
// course's speed), and a cloud that has drifted out on the left is hidden, so its spawner sends it
// again. `margin` is how far beyond the view's edges that happens: half the widest cloud and a
// little.
#include <vector>

#include "engine/core/handle.h"
#include "game/run/CloudSpawnner.h"
#include "game/stage/ViewReader.h"

class SkyFollow : public ViewReader {
public:
    std::vector<engine::Ref<CloudSpawnner>> spawners;
    float margin = 1.8f;

protected:
    void start() override { last_ = cameraX(); }
    void update() override;

private:
    float cameraX() const { return camera ? camera->transform().position().x : 0.0f; }
    float last_ = 0.0f;
};
