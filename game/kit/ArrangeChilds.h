#pragma once
// Lays the objects below this one out on a circle.
#include "engine/core/behaviour.h"

namespace Zemko {

class ArrangeChilds : public engine::Behaviour {
public:
    float dist = 3.8f;        // radius
    float startAngle = 0.0f;  // degrees; the first one sits at startAngle + 90

    // Every transform below this object (all depths, hidden ones too) in hierarchy order, placed
    // clockwise at equal steps and turned to its angle; each name is written to the log.
    void PolarArray();
};

}  // namespace Zemko
