#pragma once
// An image that draws only outside the mask it sits in: the cut-out through which the scene
// transitions reveal the screen.
#include "engine/ui/graphic.h"

// Its material for drawing is the image's own (with what an enclosing mask sets up) with the
// stencil comparison turned to NotEqual, kept by the graphic between draws.
class SceneTranstion : public engine::Image {
public:
    SceneTranstion() { setDrawsOutsideMask(true); }
};
