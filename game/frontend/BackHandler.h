#pragma once
// A scene's own answer to the back key (Escape, Android's back key), asked by BackKey once no popup
// is open: the run's pause overlay opens or resumes on it. Returns true when it acted; false lets
// BackKey do the scene's default (the game-play scene goes home).
#include "engine/core/behaviour.h"

class BackHandler : public engine::Behaviour {
public:
    virtual bool OnBack() = 0;
};
