#include "game/wheel/WheelBackKey.h"

namespace ZemkoFW {

bool WheelBackKey::OnBack() {
    WheelController* w = wheel.get();
    if (!w || w->Closing()) return false;  // shrinking away: counts as closed
    w->OnClickClose();
    return true;
}

}  // namespace ZemkoFW
