#pragma once
// The track: pictures side by side on whole multiples of their width, moved ahead as the view
// passes, so the track runs on without a seam under every segment, the overlap of the first two
// and the gap that recycling opens before the first. The tiles are placed again only when the
// first one the view needs changes.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/stage/ViewReader.h"

class TrackStrip : public ViewReader {
public:
    std::vector<engine::Ref<engine::Object>> tiles;

protected:
    void start() override { place(); }
    void update() override { place(); }

private:
    void place();
    long placed_ = -1000000;
};
