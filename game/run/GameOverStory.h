#pragma once
// The game-over panel tells the run's story: the coins picked up in this run, and, when the run
// beat the best score it started with, a "new best" badge that pops in with the win sound and
// keeps pulsing. The score board keeps the panel's score, best and XP rows.
//
// Log line: "New best score: N." once per run that beat the best.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/run/GameController.h"
#include "game/run/Score.h"

class GameOverStory : public engine::Behaviour {
public:
    // Scene settings. Made after the run controller, so it starts after it.
    engine::Ref<GameController> controller;  // its purse: the coins of the run
    engine::Ref<Score> board;                // its score and best: the numbers the panel shows
    engine::Ref<engine::Object> panel;       // shown at the game over
    engine::Ref<engine::Text> coinsText;     // "+N coins this run"
    engine::Ref<engine::Object> newBest;     // the badge, hidden until it is earned

    int CoinsThisRun() const;

protected:
    void start() override;
    void update() override;

private:
    void tell();
    int startCoins_ = 0;
    int startBest_ = 0;
    bool told_ = false;
};
