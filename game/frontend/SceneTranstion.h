#pragma once
// An image that draws only outside the mask it sits in: the cut-out through which the scene
// transitions reveal the screen.
#include "engine/ui/graphic.h"

class SceneTranstion : public engine::Image {
public:
    // The image's own material for drawing (with what an enclosing mask sets up), copied, with the
    // stencil comparison turned to NotEqual.
    engine::MaterialRef materialForRendering() const override;
};
