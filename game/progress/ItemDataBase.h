#pragma once
// The slider data: its items in the order the slider elements show them. The root of the slider
// XML document (slider_data_xml.h). The list itself may be absent (no `items` element); a new
// object holds an empty one.
#include <optional>
#include <vector>

#include "game/progress/ItemEntry.h"

class ItemDataBase {
public:
    std::optional<std::vector<ItemEntry>> items = std::vector<ItemEntry>{};

    bool operator==(const ItemDataBase&) const = default;
};
