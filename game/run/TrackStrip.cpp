/*
 * Lays the row of tiles anew whenever the view's left edge enters another tile.
 */
#include "game/run/TrackStrip.h"

#include <cmath>

#include "game/run/TrackGeometry.h"

void TrackStrip::place() {
    const engine::Camera* c = camera.get();
    if (!c) return;
    const float left = c->transform().position().x - halfView(*c);
    // A left edge at 6.0 gives floor(2.34) - 1 = 1, so the row starts at 2.56.
    const long first = long(std::floor(left / TrackGeometry::kTileWidth)) - 1;
    if (first == placed_) return;
    placed_ = first;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (engine::Object* t = tiles[i].get())
            t->transform().setPositionX(float(first + long(i)) * TrackGeometry::kTileWidth);
}
