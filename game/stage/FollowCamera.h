#pragma once
// Keeps its object level with the camera: at a fixed distance from the camera's x, or from the
// left edge of the view. Made after whatever moves the camera, so it runs after the camera's move
// in a frame.
#include "game/stage/ViewReader.h"

class FollowCamera : public ViewReader {
public:
    float offset = 0.0f;
    bool fromLeftEdge = false;

protected:
    void start() override { follow(); }
    void update() override { follow(); }

private:
    void follow();
};
