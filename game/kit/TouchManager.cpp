/*
 * Passes on the engine device's own handheld answer, keeping no state.
 */
#include "game/kit/TouchManager.h"

#include "engine/core/device.h"

namespace Zemko {

bool TouchManager::IsMobileDevice(const engine::Device& device) { return device.isHandheld(); }

}  // namespace Zemko
