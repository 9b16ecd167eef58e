/*
 * Keeps the layers in one vector whose element order is the draw order. Ids stay with their layers
 * when setOrder rearranges them, so a stored id stays good while a position from orderOf may not.
 */
#include "engine/render/sorting.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

SortingLayers::SortingLayers() { layers_.push_back({0, "Default"}); }

int SortingLayers::add(std::string name) {
    // A known name returns here, before nextId_ advances.
    if (auto id = idOf(name)) return *id;
    layers_.push_back({nextId_, std::move(name)});
    return nextId_++;
}

void SortingLayers::setOrder(const std::vector<std::string>& names) {
    std::vector<Layer> ordered;
    for (const auto& n : names) {
        auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.name == n; });
        if (it == layers_.end()) {
            Log::error("Sorting layer \"" + n + "\" does not exist.");
            continue;
        }
        ordered.push_back(*it);
        // Taking each named layer out leaves just the unnamed ones for the tail; a name repeated
        // in the list is not found again.
        layers_.erase(it);
    }
    // Default, A, B with names {B} becomes B, Default, A.
    ordered.insert(ordered.end(), layers_.begin(), layers_.end());
    layers_ = std::move(ordered);
}

bool SortingLayers::isValid(int id) const {
    return std::any_of(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == id; });
}

std::optional<int> SortingLayers::idOf(std::string_view name) const {
    for (const auto& l : layers_)
        if (l.name == name) return l.id;
    return std::nullopt;
}

std::string SortingLayers::nameOf(int id) const {
    for (const auto& l : layers_)
        if (l.id == id) return l.name;
    return {};
}

int SortingLayers::orderOf(int id) const {
    int defaultPos = 0;
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].id == id) return static_cast<int>(i);
        // Kept for an id that matches nothing: in B, Default, A that gives 1.
        if (layers_[i].id == 0) defaultPos = static_cast<int>(i);
    }
    return defaultPos;
}

}  // namespace engine
