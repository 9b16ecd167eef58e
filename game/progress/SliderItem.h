#pragma once
// One slider element: three labels that show an item's name, description and number. Filled by
// DisplayIteminSliderUI.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

class SliderItem : public engine::Behaviour {
public:
    // Scene settings; an absent label is skipped.
    engine::Ref<engine::Text> headingTxt;
    engine::Ref<engine::Text> discriptionTxt;
    engine::Ref<engine::Text> itemValue;
};
