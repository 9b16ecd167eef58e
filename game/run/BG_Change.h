#pragma once
// Shows one of the scene's backgrounds, drawn at random when the scene is created.
#include <vector>

#include "engine/core/behaviour.h"

class BG_Change : public engine::Behaviour {
public:
    // Scene settings: the background choices (at least one).
    std::vector<engine::Ref<engine::Object>> bgImage;

protected:
    void awake() override;
};
