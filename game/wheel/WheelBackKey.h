#pragma once
// The back key (Escape, Android's back key) on the spin-wheel popup: closes it as its close button
// does.
#include "engine/core/handle.h"
#include "game/frontend/BackHandler.h"
#include "game/wheel/WheelController.h"

namespace ZemkoFW {

class WheelBackKey : public BackHandler {
public:
    engine::Ref<WheelController> wheel;

    bool OnBack() override;
};

}  // namespace ZemkoFW
