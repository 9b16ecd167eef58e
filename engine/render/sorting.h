#pragma once
// Named sorting layers of world renderers and camera canvases. "Default" (id 0) always exists;
// added layers get the next free id and go to the end of the draw order (drawn later, on top)
// unless setOrder puts them elsewhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    struct Layer {
        int id;
        std::string name;
    };

    SortingLayers();
    // Adds a layer at the end of the order, or returns the id it already has.
    int add(std::string name);
    // Puts the named layers first, in this order; layers not named keep their relative order after
    // them. Unknown names are logged and skipped.
    void setOrder(const std::vector<std::string>& names);

    bool isValid(int id) const;
    std::optional<int> idOf(std::string_view name) const;
    std::string nameOf(int id) const;  // "" for an invalid id
    int firstId() const { return layers_.front().id; }
    // Position in the draw order; an invalid id sorts as the Default layer.
    int orderOf(int id) const;
    const std::vector<Layer>& layers() const { return layers_; }  // in draw order

private:
    std::vector<Layer> layers_;
    int nextId_ = 1;
};

}  // namespace engine
