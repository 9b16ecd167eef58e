#pragma once
// One item of the slider data: a name, a description and a number. A name or description may be
// absent (no element in the file) or empty (an empty element); the two are kept apart.
#include <cstdint>
#include <optional>
#include <string>

class ItemEntry {
public:
    std::optional<std::string> itemName;
    std::optional<std::string> iteDiscription;
    std::int32_t itemNumber = 0;

    bool operator==(const ItemEntry&) const = default;
};
