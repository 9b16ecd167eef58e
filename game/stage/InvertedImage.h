#pragma once
// A UI image that draws only outside the mask it sits in: a cover with a hole where the mask is.
#include "engine/ui/graphic.h"

class InvertedImage : public engine::Image {
public:
    engine::MaterialRef materialForRendering() const override;
};
