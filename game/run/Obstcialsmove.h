#pragma once
// One segment of the obstacle course: which spikes (in groups) and coins it has, so the course can
// put them back in play when it moves the segment ahead.
#include <vector>

#include "engine/core/behaviour.h"

// One spike group: hidden spikes are switched on one at a time, in list order.
class Platform {
public:
    std::vector<engine::Ref<engine::Object>> spike;
};

class Obstcialsmove : public engine::Behaviour {
public:
    // Template settings.
    std::vector<engine::Ref<engine::Object>> coins;
    std::vector<Platform> platform;
};
