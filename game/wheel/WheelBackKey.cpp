#include "game/wheel/WheelBackKey.h"

namespace ZemkoFW {

bool WheelBackKey::OnBack() {
    WheelController* w = wheel.get();
    if (!w) return false;
    w->OnClickClose();
    return true;
}

}  // namespace ZemkoFW
