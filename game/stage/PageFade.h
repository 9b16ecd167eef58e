#pragma once
// Fades a whole card with the opacity given to its object's picture: a pager sets the opacity of
// each page's picture, and this passes it on to a group on the same object (added when there is
// none), so everything on the card fades alike. The picture itself may be switched off and only
// carry the opacity, the card's art being drawn below it.
#include "engine/core/behaviour.h"

class PageFade : public engine::Behaviour {
protected:
    void awake() override;
    void update() override;
};
