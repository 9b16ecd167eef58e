/*
 * Pairs list and labels by index: the live manager's items are read afresh on each DisplayData()
 * call and copied into the labels as text, so a later change to the list shows only after another
 * call.
 */
#include "game/progress/DisplayIteminSliderUI.h"

#include <string>

#include "engine/core/log.h"
#include "game/progress/XMLManager.h"

void DisplayIteminSliderUI::DisplayData() {
    const XMLManager* manager = XMLManager::instance.get();
    if (!manager) {
        engine::Log::error("No slider data to show: there is no XMLManager");
        return;
    }
    if (!manager->itemDB.items) return;
    const auto& items = *manager->itemDB.items;
    // Stops at the shorter of the two: with 5 items and 3 elements, items 3 and 4 are not shown;
    // with 2 items, element 2 keeps its old labels.
    for (std::size_t i = 0; i < items.size() && i < sliderElement.size(); ++i) {
        const SliderItem* element = sliderElement[i].get();
        if (!element) {
            engine::Log::error("Slider element " + std::to_string(i) + " is missing; item " + std::to_string(i) +
                               " is not shown");
            continue;
        }
        const ItemEntry& item = items[i];
        if (engine::Text* t = element->headingTxt.get()) t->setText(item.itemName.value_or(""));
        if (engine::Text* t = element->discriptionTxt.get()) t->setText(item.iteDiscription.value_or(""));
        if (engine::Text* t = element->itemValue.get()) t->setText(std::to_string(item.itemNumber));
    }
}
