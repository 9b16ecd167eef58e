#pragma once
// Lays a screen out one way on a screen wider than high and another on one higher than wide: each
// listed object takes its landscape or its portrait pose (local position, and a scale applied to
// the scale it was built with), again whenever the screen turns. A UI rectangle is moved by its
// anchored position.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class AspectPoses : public engine::Behaviour {
public:
    struct Pose {
        glm::vec2 position{0.0f};
        float scale = 1.0f;
    };
    // Scene setting.
    void add(engine::Object& o, Pose landscape, Pose portrait);

protected:
    void start() override;
    void update() override;

private:
    struct Entry {
        engine::Ref<engine::Object> object;
        Pose landscape, portrait;
        glm::vec3 builtScale{1.0f};
    };
    void apply(bool portrait);

    std::vector<Entry> entries_;
    int shown_ = -1;  // 1 portrait, 0 landscape, -1 not yet laid out
};
