#pragma once
// Makes one hidden copy per cloud template (each drawn at random) and launches the hidden ones
// from its own position on a repeating timer.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"

class CloudSpawnner : public engine::Behaviour {
public:
    // Scene settings.
    std::vector<engine::Template> cloud;  // cloud templates
    float rate = 0.0f;                    // seconds between launch calls
    float timer = 0.0f;                   // seconds before the first launch call

    std::vector<engine::Ref<engine::Object>> clouds;  // the copies, hidden until launched

    // One launch call: every hidden cloud is placed at the spawner and shown.
    void SpawnCloud();

protected:
    void start() override;
};
