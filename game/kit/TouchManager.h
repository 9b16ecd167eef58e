#pragma once
// Tells handheld devices from the rest (desktop, console, unknown).
#include "engine/core/behaviour.h"

namespace engine {
class Device;
}

namespace Zemko {

class TouchManager : public engine::Behaviour {
public:
    // True only when the platform reports a handheld device.
    static bool IsMobileDevice(const engine::Device& device);
};

}  // namespace Zemko
