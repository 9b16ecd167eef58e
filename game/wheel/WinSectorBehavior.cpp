/*
 * Starts and ends an effect with its object: start calls PlayWin only when it finds both a wheel
 * and a winning sector.
 */
#include "game/wheel/WinSectorBehavior.h"

#include "game/wheel/Sector.h"
#include "game/wheel/WheelController.h"

namespace Zemko {

ZemkoFW::Sector* WinSectorBehavior::WinSector() const { return winSector_.get(); }
ZemkoFW::WheelController* WinSectorBehavior::Wheel() const { return wheel_.get(); }

void WinSectorBehavior::start() {
    ZemkoFW::WheelController* wheel = object().getInParent<ZemkoFW::WheelController>();
    wheel_ = wheel;
    if (!wheel) return;
    winSector_ = wheel->WinSector();
    if (winSector_) PlayWin();
}

// Also runs when PlayWin never did.
void WinSectorBehavior::onDestroy() { Cancel(); }

}  // namespace Zemko
