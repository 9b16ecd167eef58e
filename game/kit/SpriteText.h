#pragma once
// Puts the renderer of its object (a world text's mesh renderer, a sprite ...) into a sorting layer
// and an order in it.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/renderers.h"

namespace Zemko {

class SpriteText : public engine::Behaviour {
public:
    // Scene settings, applied before the first frame.
    int sortingOrder = 0;
    int sortingLayerID = 0;

    int SortingLayerID() const { return sortingLayerID; }
    // An id that names no sorting layer is replaced by the first layer's.
    void SortingLayerID(int id);
    int SortingOrder() const { return sortingOrder; }
    // Negative orders become 0.
    void SortingOrder(int order);

    // Writes the layer and order to the renderer (found on the object at first use).
    void RefreshSort();

protected:
    void start() override;

private:
    int validLayer(int id) const;
    engine::Ref<engine::Renderer> rend;
};

}  // namespace Zemko
