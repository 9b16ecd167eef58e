#pragma once
// A cover that fades out as its scene comes in, so a scene change reads as a fade rather than a
// cut (the preloader ends on its ink cover; the home screen starts under the same ink). Hidden
// once clear.
#include "engine/core/behaviour.h"

class FadeIn : public engine::Behaviour {
public:
    float duration = 0.4f;  // seconds from opaque to clear

protected:
    void start() override;
    void update() override;

private:
    float elapsed_ = 0.0f;
};
