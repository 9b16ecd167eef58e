#pragma once
// The desktop's Escape key (Android's back key arrives as the same key): closes the open popup as
// its close button would; with no popup open in the game-play scene it goes home, as the
// game-over panel's home button does. Lives on the popup manager's object, so it is kept alive
// with it.
#include "engine/core/behaviour.h"

class BackKey : public engine::Behaviour {
protected:
    void update() override;
};
