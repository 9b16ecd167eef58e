#pragma once
// Sizes its UI rectangle to cover the parent's rectangle, keeping the proportions of a picture of
// the given pixel size: the picture is cropped by the parent rather than stretched.
#include <glm/vec2.hpp>

#include "engine/core/behaviour.h"

class CoverParent : public engine::Behaviour {
public:
    explicit CoverParent(glm::vec2 pixelSize) : pixels_(pixelSize) {}

protected:
    void awake() override { fit(); }
    void update() override { fit(); }

private:
    void fit();
    glm::vec2 pixels_;
};
