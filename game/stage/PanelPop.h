#pragma once
// Pops a panel in whenever its own object is shown: the panel starts at 60 % of its size and
// grows back to full size with a small overshoot.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class PanelPop : public engine::Behaviour {
public:
    engine::Ref<engine::Object> panel;

protected:
    void onEnable() override;
};
