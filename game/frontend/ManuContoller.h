#pragma once
// The home screen's menu controller: the two scene actions that start a run and return home, and
// the count of play actions since the last interstitial advertisement was shown.
#include "engine/core/behaviour.h"

class ManuContoller : public engine::Behaviour {
public:
    // Play actions since the last interstitial was shown; lives as long as the process, never stored.
    static inline int intertialAdsCounter = 0;

    // Starts a run: loads the game-play scene, clears the run-state flags, counts the play action.
    void Playbuttonfunc();
    // Returns home: loads the home screen and clears the run-state flags.
    void HomeBtnFunc();
};
