#pragma once
// The desktop's Escape key (Android's back key arrives as the same key), for the top-most screen
// only: the open popup closes as its close button would, else the open how-to-play panel, else the
// scene's BackHandler answers (the run's pause overlay); with none of these in the game-play scene
// it goes home, as the game-over panel's home button does. A press taken by a screen above (the
// services' screens) is not seen. Lives on the popup manager's object, kept alive with it.
#include "engine/core/behaviour.h"

class BackKey : public engine::Behaviour {
protected:
    void update() override;
};
