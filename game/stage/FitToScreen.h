#pragma once
// Keeps a canvas that scales with the screen at min(w / reference w, h / reference h): the height
// decides on screens wider than the reference, the width on narrower ones, so the whole layout
// stays on every screen and the edges grow on the longer side. On a screen higher than wide the
// canvas fits the upright reference instead, so a phone held upright shows the layout at the size
// of a phone-wide screen rather than a landscape one shrunk to its width.
#include <glm/vec2.hpp>

#include "engine/core/behaviour.h"

class FitToScreen : public engine::Behaviour {
public:
    glm::vec2 reference{1280.0f, 720.0f};
    glm::vec2 portraitReference{720.0f, 1280.0f};

protected:
    void awake() override { fit(); }
    void update() override { fit(); }

private:
    void fit();
};
