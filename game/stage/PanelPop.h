#pragma once
// Pops a panel in whenever its own object is shown: the panel starts at 60 % of its size and
// grows back to full size with a small overshoot. Its buttons take taps only once the entrance is
// over (buttonsLiveAfter), so taps meant for what was on screen before (a player tapping through a
// death) do not press them unseen.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

class PanelPop : public engine::Behaviour {
public:
    static constexpr float kEntrance = 0.3f;  // seconds of the grow

    engine::Ref<engine::Object> panel;
    float buttonsLiveAfter = 0.5f;  // seconds after the panel shows

    bool ButtonsLive() const { return held_.empty(); }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void release();
    std::vector<engine::Ref<engine::Selectable>> held_;  // made non-interactable by the entrance
};
