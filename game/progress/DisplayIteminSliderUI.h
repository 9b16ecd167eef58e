#pragma once
// Shows the slider data of the live XMLManager in slider elements: item i in element i, as far as
// both go. Before its first frame it shows what the manager holds then. With no live manager, or a
// slot of the element list left empty, it logs and skips instead of showing anything there.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/progress/SliderItem.h"

class DisplayIteminSliderUI : public engine::Behaviour {
public:
    // Scene setting: the elements, in item order (a new component holds one empty slot).
    std::vector<engine::Ref<SliderItem>> sliderElement = std::vector<engine::Ref<SliderItem>>(1);

    void DisplayData();

protected:
    void start() override { DisplayData(); }
};
