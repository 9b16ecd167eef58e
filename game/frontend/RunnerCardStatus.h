#pragma once
// The price strip of a runner's card in the character selection: the coin and the price while the
// runner is locked (the coin is the runner button's own, so its being shown says "locked"),
// "OWNED" or "SELECTED" once it is owned; the chosen runner's card is the selected card.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

class RunnerCardStatus : public engine::Behaviour {
public:
    int runner = 0;
    engine::Ref<engine::Image> card;
    engine::Ref<engine::Image> coin;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::Text> state;

protected:
    void update() override;
};
