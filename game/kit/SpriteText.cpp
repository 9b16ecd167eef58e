/*
 * Stores a sorting layer and order and pushes both to the object's renderer, with layer ids
 * passing through validLayer() first, at start() as in the setter.
 */
#include "game/kit/SpriteText.h"

#include "engine/render/render_system.h"

namespace Zemko {

int SpriteText::validLayer(int id) const {
    const engine::SortingLayers& layers = engine::RenderSystem::of(world()).sortingLayers();
    return layers.isValid(id) ? id : layers.firstId();
}

void SpriteText::start() {
    sortingLayerID = validLayer(sortingLayerID);
    RefreshSort();
}

void SpriteText::SortingLayerID(int id) {
    sortingLayerID = validLayer(id);
    RefreshSort();
}

void SpriteText::SortingOrder(int order) {
    sortingOrder = order < 0 ? 0 : order;
    RefreshSort();
}

void SpriteText::RefreshSort() {
    // With no renderer found, the fields keep the values and the next call looks again.
    if (!rend) rend = object().get<engine::Renderer>();
    if (engine::Renderer* r = rend.get()) {
        r->setSortingLayerID(sortingLayerID);
        r->setSortingOrder(sortingOrder);
    }
}

}  // namespace Zemko
